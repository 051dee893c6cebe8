// mkicon: draws the game's desktop icon.
//
//   mkicon DIR           writes the icon theme tree under DIR
//   mkicon --check DIR   compares the tree under DIR with what would be written
//
// The tree is DIR/<N>x<N>/apps/zindrako.png for N = 16, 32, 48, 64, 128 and
// 256, plus DIR/scalable/apps/zindrako.svg. The icon is pixel art in the
// colours of the VGA default palette, like the game's screens: a dark blue
// tile in a grey bevelled frame holding the sum "7+8" in the lightest grey
// of the game's text and its answer "=15" in yellow, followed by the input
// cursor.
// Two drawings exist, 16 and 32 pixels square; the larger sizes are those
// drawings enlarged by a whole factor, pixel for pixel, and the SVG is the
// 32-pixel drawing as squares. The PNG files are indexed-colour images.
//
// --check decodes each PNG and compares its pixels (and the SVG's text) with
// the drawing; every difference is one line on stderr, and the exit status is
// 1 then. Any other failure also gives status 1.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "units/vga/vga.h"

namespace {

constexpr uint8_t clear = 255;  // no colour: a transparent pixel

// The palette indexes of the drawing.
constexpr uint8_t blue = 1, yellow = 14;
constexpr uint8_t outline = fontgreys[0], shadow = fontgreys[1], ink = fontgreys[2], light = fontgreys[3];

struct drawing {
    int size = 0;
    std::vector<uint8_t> px;  // size * size palette indexes, top row first
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y * size + x)]; }
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * size + x)]; }
};

// Glyphs of the drawings, '#' for a set pixel; 5x7 for the large drawing,
// 3x5 for the small one.
struct pixglyph {
    char c;
    const char* rows[7];
};
constexpr pixglyph bigfont[] = {
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
};
constexpr pixglyph smallfont[] = {
    {'7', {"###", "..#", ".#.", ".#.", ".#."}}, {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}}, {'5', {"###", "#..", "###", "..#", "##."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}}, {'=', {"...", "###", "...", "###", "..."}},
};

// Draws `text` with its top left corner at (x, y), one column between glyphs.
template <size_t N>
void letter(drawing& p, const pixglyph (&font)[N], int w, int h, int x, int y, const char* text, uint8_t colour)
{
    for (; *text; ++text, x += w + 1) {
        for (const pixglyph& g : font) {
            if (g.c != *text)
                continue;
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    if (g.rows[r][c] == '#')
                        p.at(x + c, y + r) = colour;
        }
    }
}

// The tile: a rounded square of `radius`, a dark outline, one ring of bevel
// (light above and to the left of the diagonal, shadow below and right), and
// the blue field inside.
drawing tile(int n, int radius)
{
    drawing p{n, std::vector<uint8_t>(static_cast<size_t>(n * n), clear)};
    auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= n || y >= n)
            return false;
        double cx = x + 0.5, cy = y + 0.5;
        double dx = std::max({radius - cx, 0.0, cx - (n - radius)});
        double dy = std::max({radius - cy, 0.0, cy - (n - radius)});
        return dx * dx + dy * dy <= radius * radius;
    };
    auto edge = [&](int x, int y) {
        return inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!inside(x, y))
                continue;
            if (edge(x, y))
                p.at(x, y) = outline;
            else if (edge(x - 1, y) || edge(x + 1, y) || edge(x, y - 1) || edge(x, y + 1) || edge(x - 1, y - 1) ||
                     edge(x + 1, y + 1) || edge(x - 1, y + 1) || edge(x + 1, y - 1))
                p.at(x, y) = x + y < n - 1 ? light : shadow;
            else
                p.at(x, y) = blue;
        }
    return p;
}

drawing drawing32()
{
    drawing p = tile(32, 4);
    letter(p, bigfont, 5, 7, 7, 6, "7+8", light);
    letter(p, bigfont, 5, 7, 5, 18, "=15", yellow);
    for (int y = 18; y < 25; ++y)
        for (int x = 23; x < 26; ++x)
            p.at(x, y) = ink;
    return p;
}

drawing drawing16()
{
    drawing p = tile(16, 2);
    letter(p, smallfont, 3, 5, 3, 2, "7+8", light);
    letter(p, smallfont, 3, 5, 3, 9, "=15", yellow);
    return p;
}

drawing enlarge(const drawing& src, int factor)
{
    drawing p{src.size * factor, {}};
    p.px.resize(static_cast<size_t>(p.size * p.size));
    for (int y = 0; y < p.size; ++y)
        for (int x = 0; x < p.size; ++x)
            p.at(x, y) = src.at(x / factor, y / factor);
    return p;
}

struct iconfile {
    std::string path;  // relative to the tree
    drawing picture;
};

std::vector<iconfile> icons()
{
    drawing small = drawing16(), large = drawing32();
    return {
        {"16x16/apps/zindrako.png", small},
        {"32x32/apps/zindrako.png", large},
        {"48x48/apps/zindrako.png", enlarge(small, 3)},
        {"64x64/apps/zindrako.png", enlarge(large, 2)},
        {"128x128/apps/zindrako.png", enlarge(large, 4)},
        {"256x256/apps/zindrako.png", enlarge(large, 8)},
    };
}

// RGBA of one pixel; transparent pixels are all zero.
void rgba(uint8_t index, uint8_t out[4])
{
    if (index == clear) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c)
        out[c] = pf_dac8(pf_vgapal[index][c]);
    out[3] = 255;
}

// An indexed PNG: colour-map entry 0 is transparent, then the palette
// colours that the picture uses, in index order.
bool writepng(const std::string& file, const drawing& p)
{
    std::vector<uint8_t> map = {0, 0, 0, 0};
    std::vector<int> slot(256, -1);
    slot[clear] = 0;
    for (int i = 0; i < 255; ++i) {
        bool used = false;
        for (uint8_t v : p.px)
            used = used || v == i;
        if (!used)
            continue;
        slot[static_cast<size_t>(i)] = static_cast<int>(map.size() / 4);
        uint8_t c[4];
        rgba(static_cast<uint8_t>(i), c);
        map.insert(map.end(), c, c + 4);
    }
    std::vector<uint8_t> idx(p.px.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<uint8_t>(slot[p.px[i]]);

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.size);
    img.height = static_cast<png_uint_32>(p.size);
    img.format = PNG_FORMAT_RGBA_COLORMAP;
    img.colormap_entries = static_cast<png_uint_32>(map.size() / 4);
    if (!png_image_write_to_file(&img, file.c_str(), 0, idx.data(), p.size, map.data())) {
        std::cerr << "mkicon: cannot write " << file << ": " << img.message << "\n";
        return false;
    }
    return true;
}

// The faults of one PNG against the drawing, one line each.
std::vector<std::string> checkpng(const std::string& file, const drawing& p)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str()))
        return {file + ": " + img.message};
    if (img.width != static_cast<png_uint_32>(p.size) || img.height != static_cast<png_uint_32>(p.size)) {
        std::string size = std::to_string(img.width) + "x" + std::to_string(img.height);
        png_image_free(&img);
        return {file + ": is " + size + ", not " + std::to_string(p.size) + "x" + std::to_string(p.size)};
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> got(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, got.data(), 0, nullptr))
        return {file + ": " + img.message};
    for (int y = 0; y < p.size; ++y)
        for (int x = 0; x < p.size; ++x) {
            uint8_t want[4];
            rgba(p.at(x, y), want);
            const uint8_t* have = &got[static_cast<size_t>((y * p.size + x) * 4)];
            // Any fully transparent pixel matches a transparent one.
            bool same = want[3] == 0 ? have[3] == 0 : std::equal(want, want + 4, have);
            if (!same)
                return {file + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                        ") differs from the drawing"};
        }
    return {};
}

// The 32-pixel drawing as one rectangle per run of a colour in a row.
std::string svg()
{
    drawing p = drawing32();
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\""
      << " shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < p.size; ++y)
        for (int x = 0; x < p.size;) {
            uint8_t v = p.at(x, y);
            int end = x;
            while (end < p.size && p.at(end, y) == v)
                ++end;
            if (v != clear) {
                uint8_t c[4];
                rgba(v, c);
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c[0], c[1], c[2]);
                s << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                  << colour << "\"/>\n";
            }
            x = end;
        }
    s << "</svg>\n";
    return s.str();
}

constexpr const char* svgpath = "scalable/apps/zindrako.svg";

int writeall(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (const iconfile& i : icons()) {
        std::filesystem::path file = dir / i.path;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!writepng(file.string(), i.picture))
            return 1;
    }
    std::filesystem::path file = dir / svgpath;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << svg();
    if (!out.flush()) {
        std::cerr << "mkicon: cannot write " << file.string() << "\n";
        return 1;
    }
    return 0;
}

int checkall(const std::filesystem::path& dir)
{
    std::vector<std::string> faults;
    for (const iconfile& i : icons())
        for (const std::string& f : checkpng((dir / i.path).string(), i.picture))
            faults.push_back(f);
    std::filesystem::path file = dir / svgpath;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream have;
    have << in.rdbuf();
    if (!in.is_open())
        faults.push_back(file.string() + ": cannot be read");
    else if (have.str() != svg())
        faults.push_back(file.string() + ": differs from the drawing");
    for (const std::string& f : faults)
        std::cerr << "mkicon: " << f << "\n";
    return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) != "--check")
        return writeall(argv[1]);
    if (argc == 3 && std::string(argv[1]) == "--check")
        return checkall(argv[2]);
    std::cerr << "usage: mkicon DIR | mkicon --check DIR\n";
    return 2;
}
