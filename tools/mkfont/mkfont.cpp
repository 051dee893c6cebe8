// mkfont: builds the game's font pair from its text source.
//
//   mkfont SOURCE.txt OUT.BMP OUT.BMX [--preview OUT.png]
//
// SOURCE is fonts/quorfont.txt (its header describes the layout). The glyphs
// are packed in code order into shelves of 10 rows on a sheet 192 pixels
// wide. OUT.BMP is that sheet as an uncompressed 8-bit bottom-up BMP with a
// 1078-byte header; OUT.BMX holds the 770 metric numbers as decimal text:
// for each code 0..255 "column row width", then the line height and the
// character spacing. With --preview, sample texts and every glyph are drawn
// by the game's own text procedures in its colours on black and on dark
// blue, at 1x and 3x, into a PNG (the pair must then be NAME.BMP and NAME.BMX
// in one directory).
//
// Any fault in the source is reported as FILE:LINE: message, and the exit
// status is 1; nothing is written then.
#include "platform/platform.h"
#include "quorvel/shell/texts.h"
#include "units/vga/vga.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int sheetwidth = 192;
constexpr int lineheight = 10;
constexpr int maxsheetrows = 327;  // keeps the BMP within 64000 bytes
constexpr int headerbytes = 1078;  // 14 + 40 + 256 * 4

struct srcglyph {
    bool present = false;
    int line = 0;  // source line of the glyph header, for messages
    int width = 0;
    std::vector<std::string> rows;
};

struct srcfont {
    int spacing = 0;
    srcglyph glyphs[256];
};

struct sheet {
    int height = 0;
    std::vector<uint8_t> pixels;  // sheetwidth * height, top row first
    uint8_t metrics[770] = {};
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    std::cerr << "mkfont: " << where << ": " << what << "\n";
    std::exit(1);
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

void endglyph(const std::string& file, int code, srcglyph& g)
{
    std::string where = file + ":" + std::to_string(g.line);
    if (static_cast<int>(g.rows.size()) != lineheight)
        fail(where, "glyph " + std::to_string(code) + " has " + std::to_string(g.rows.size()) + " rows, expected " +
                        std::to_string(lineheight));
    g.width = static_cast<int>(g.rows[0].size());
    if (g.width > sheetwidth)
        fail(where, "glyph " + std::to_string(code) + " is wider than the sheet");
}

srcfont readsource(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        fail(file, "cannot open");
    srcfont font;
    bool havespacing = false;
    int current = -1;  // code of the glyph whose rows are being read
    std::string raw;
    int lineno = 0;
    while (std::getline(in, raw)) {
        lineno++;
        std::string where = file + ":" + std::to_string(lineno);
        std::string line = trim(raw);
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.empty()) {
            if (current >= 0)
                endglyph(file, current, font.glyphs[current]);
            current = -1;
            continue;
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "glyph") {
            if (current >= 0)
                endglyph(file, current, font.glyphs[current]);
            std::string codetext;
            words >> codetext;
            int64_t code;
            if (!pf_wholenumber(codetext, INT64_MIN, INT64_MAX, &code))
                fail(where, "glyph needs a character code");
            if (code < 32 || code > 255)
                fail(where, "character code " + codetext + " is outside 32..255");
            srcglyph& g = font.glyphs[code];
            if (g.present)
                fail(where, "glyph " + codetext + " is defined twice (first at line " + std::to_string(g.line) + ")");
            g.present = true;
            g.line = lineno;
            current = static_cast<int>(code);
            continue;
        }
        if (first == "spacing") {
            if (current >= 0)
                fail(where, "spacing inside a glyph");
            std::string value, rest;
            words >> value >> rest;
            int64_t n;
            if (!pf_wholenumber(value, -128, 127, &n) || !rest.empty())
                fail(where, "spacing needs one number in -128..127");
            if (havespacing)
                fail(where, "spacing is set twice");
            for (const srcglyph& g : font.glyphs)
                if (g.present)
                    fail(where, "spacing must come before the first glyph");
            havespacing = true;
            font.spacing = static_cast<int>(n);
            continue;
        }
        if (current < 0)
            fail(where, "pixel row outside a glyph (or unknown word '" + first + "')");
        srcglyph& g = font.glyphs[current];
        for (char c : line)
            if (c != '.' && (c < '1' || c > '4'))
                fail(where,
                     std::string("invalid pixel '") + c + "' in glyph " + std::to_string(current) + " (use . or 1..4)");
        if (!g.rows.empty() && line.size() != g.rows[0].size())
            fail(where, "row of glyph " + std::to_string(current) + " is " + std::to_string(line.size()) +
                            " wide, the first row is " + std::to_string(g.rows[0].size()));
        g.rows.push_back(line);
        if (static_cast<int>(g.rows.size()) > lineheight)
            fail(where, "glyph " + std::to_string(current) + " has more than " + std::to_string(lineheight) + " rows");
    }
    if (current >= 0)
        endglyph(file, current, font.glyphs[current]);
    if (!havespacing)
        fail(file, "no spacing line");
    std::string missing;
    for (int c = 32; c < 256; c++)
        if (!font.glyphs[c].present) {
            missing += ' ';
            missing += std::to_string(c);
        }
    if (!missing.empty())
        fail(file, "no glyph for code(s)" + missing);
    return font;
}

// Shelf packing in code order: a glyph goes right of the previous one, or
// starts a new shelf of 10 rows when it would cross the sheet's edge.
sheet pack(const srcfont& font, const std::string& file)
{
    sheet s;
    int x = 0, shelf = 0;
    for (int c = 32; c < 256; c++) {
        const srcglyph& g = font.glyphs[c];
        if (x + g.width > sheetwidth) {
            x = 0;
            shelf++;
        }
        s.metrics[3 * c] = static_cast<uint8_t>(x);
        s.metrics[3 * c + 1] = static_cast<uint8_t>(shelf * lineheight);
        s.metrics[3 * c + 2] = static_cast<uint8_t>(g.width);
        x += g.width;
    }
    s.height = (shelf + 1) * lineheight;
    if (s.height > maxsheetrows)
        fail(file, "the glyphs need " + std::to_string(s.height) + " sheet rows, at most " +
                       std::to_string(maxsheetrows) + " fit");
    if ((shelf + 1) * lineheight - lineheight > 255)
        fail(file, "the glyph rows do not fit the 8-bit metrics");
    s.metrics[768] = lineheight;
    s.metrics[769] = static_cast<uint8_t>(font.spacing & 0xFF);
    s.pixels.assign(static_cast<size_t>(sheetwidth) * s.height, 0);
    for (int c = 32; c < 256; c++) {
        const srcglyph& g = font.glyphs[c];
        int gx = s.metrics[3 * c], gy = s.metrics[3 * c + 1];
        for (int dy = 0; dy < lineheight; dy++)
            for (int dx = 0; dx < g.width; dx++) {
                char v = g.rows[dy][dx];
                s.pixels[(gy + dy) * sheetwidth + gx + dx] = static_cast<uint8_t>(v == '.' ? 0 : v - '0');
            }
    }
    return s;
}

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void writebytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail(path, "cannot write");
}

// Palette entries 1..4 show the greys the game draws those values in, so an
// image viewer shows the sheet as it looks on screen; the rest is the VGA
// default palette.
void writebmp(const std::string& path, const sheet& s)
{
    uint32_t image = static_cast<uint32_t>(sheetwidth * s.height);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, headerbytes + image);
    put32(b, 0);
    put32(b, headerbytes);
    put32(b, 40);
    put32(b, sheetwidth);
    put32(b, static_cast<uint32_t>(s.height));
    put16(b, 1);  // planes
    put16(b, 8);  // bits per pixel
    put32(b, 0);  // no compression
    put32(b, image);
    put32(b, 2835);  // 72 dpi
    put32(b, 2835);
    put32(b, 256);
    put32(b, 0);
    for (int i = 0; i < 256; i++) {
        int p = (i >= 1 && i <= 4) ? fontgreys[i - 1] : i;
        b.push_back(pf_dac8(pf_vgapal[p][2]));
        b.push_back(pf_dac8(pf_vgapal[p][1]));
        b.push_back(pf_dac8(pf_vgapal[p][0]));
        b.push_back(0);
    }
    for (int y = s.height - 1; y >= 0; y--)
        b.insert(b.end(), s.pixels.begin() + y * sheetwidth, s.pixels.begin() + (y + 1) * sheetwidth);
    writebytes(path, b);
}

void writebmx(const std::string& path, const sheet& s)
{
    std::string t;
    for (int c = 0; c < 256; c++)
        t += std::to_string(s.metrics[3 * c]) + " " + std::to_string(s.metrics[3 * c + 1]) + " " +
             std::to_string(s.metrics[3 * c + 2]) + "\n";
    t += std::to_string(s.metrics[768]) + "\n";
    t += std::to_string(static_cast<int8_t>(s.metrics[769])) + "\n";
    writebytes(path, std::vector<uint8_t>(t.begin(), t.end()));
}

// ---- preview ----------------------------------------------------------------
//
// The font as the game shows it: loaded by the game's loader and drawn by
// the vga unit's text procedures on its 320x200 screen, 20 text lines at a
// time, and the screens put together into one picture.

const char* const samples[] = {
    "x\xfd - 3x + 2 = 0     7 * 8 = 56     E1 + 1F = 100     -12 / 4 = -3",
    "1lI| 0OoQ 5S 8B 2Z 6b 9g rn m vy uv il1 ,.;:!? \xdb",
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, #$%&@*+-/=<>",
    "\xda\xc4\xc2\xc4\xbf \xc9\xcd\xcb\xcd\xbb \xd5\xcd\xd1\xcd\xb8 \xd6\xc4\xd2\xc4\xb7 \xb3 \xba "
    "\xc3\xc5\xb4 \xcc\xce\xb9 \xc6\xd8\xb5 \xc7\xd7\xb6  \xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf\xfe",
    "\xc0\xc1\xd9 \xc8\xca\xbc \xd4\xcf\xbe \xd3\xd0\xbd  \x80\x81\x82\x83\x84\x85\x86\x87 "
    "\x8e\x8f\x90\x92\x99\x9a\xa5  \xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb "
    "\xf1\xf2\xf3\xf6\xf7\xf8\xfb\xfc\xfd",
    "Gr\x94\xe1"
    "e, na\x8bve, caf\x82, se\xa4or, \xa8Qu\x82? \xadS\xa1! 3\xf8 \xae\xaf \x9b\x9c\x9d\x9f \xaa\xa6\xa7 "
    "\xab\xac\xed\xee\xef\xf0\xf4\xf5\xf9\xfa",
};

// The panel's text lines, 320 pixels wide: the game's texts, the samples,
// a high score line, an input field and every glyph.
struct textline {
    std::vector<std::pair<int, std::string>> parts;  // x and text
};

std::vector<textline> panel()
{
    std::vector<textline> p;
    // Every text of the game at its widest, line by line, leaving out the
    // empty lines.
    for (const screentext& t : gametexts())
        for (const std::string& l : textlines(t.text))
            if (!l.empty())
                p.push_back({{{0, l}}});
    for (const char* t : samples)
        p.push_back({{{0, t}}});
    // A high score viewer line: rank and name, score ending at 210, date at 220.
    const std::string score = "2147483647";
    p.push_back(
        {{{0, "200. Wolfgang Amadeus Mozart Senior X"}, {210 - lenstr(score), score}, {220, "28. September 2001"}}});
    // The input field with its cursor.
    p.push_back({{{0, "Answer: 1234\xdb"}}});
    for (int row = 0; row < 7; row++) {
        textline l;
        for (int col = 0; col < 32; col++)
            l.parts.push_back({col * 10, std::string(1, static_cast<char>(32 + row * 32 + col))});
        p.push_back(l);
    }
    return p;
}

// A picture of palette indexes.
struct picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

// The panel on background colour bg, magnified by scale, at (ox, oy).
void drawpanel(picture& im, int ox, int oy, int scale, uint8_t bg)
{
    const std::vector<textline> lines = panel();
    for (size_t first = 0; first < lines.size(); first += 20) {
        clr(bg);
        for (size_t i = first; i < lines.size() && i < first + 20; i++)
            for (const auto& [x, text] : lines[i].parts) {
                setkoord(static_cast<int16_t>(x), static_cast<int16_t>(10 * (i - first)));
                gprintf(text);
            }
        const int rows = static_cast<int>(std::min<size_t>(20, lines.size() - first)) * 10;
        for (int y = 0; y < rows * scale; y++)
            for (int x = 0; x < 320 * scale; x++) {
                const int iy = oy + (static_cast<int>(first) * 10) * scale + y, ix = ox + x;
                im.px[static_cast<size_t>(iy * im.w + ix)] = pf_screen()[(y / scale) * 320 + x / scale];
            }
    }
}

// Top: the panel at 1x on black, on blue and on the darkest grey but one,
// which shows the dimmest shade. Below: the panel at 3x on black, then on
// blue. The pair is loaded from the current directory as `name`, and stays
// loaded in slot 0.
void writepreview(const std::string& path, const std::string& name)
{
    cleanupvga();
    if (initfont(name, 0) != 0)
        fail(path, "the game's loader refuses the font pair just written");
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
    const int ph = static_cast<int>(panel().size()) * 10;
    picture im;
    im.w = 960;
    im.h = 7 * ph;
    im.px.assign(static_cast<size_t>(im.w) * static_cast<size_t>(im.h), 0);
    drawpanel(im, 0, 0, 1, 0);
    drawpanel(im, 320, 0, 1, 1);
    drawpanel(im, 640, 0, 1, 19);
    drawpanel(im, 0, ph, 3, 0);
    drawpanel(im, 0, 4 * ph, 3, 1);

    uint8_t map[256 * 3];
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++)
            map[3 * i + k] = pf_dac8(pf_vgapal[i][k]);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(im.w);
    img.height = static_cast<png_uint_32>(im.h);
    img.format = PNG_FORMAT_RGB_COLORMAP;
    img.colormap_entries = 256;
    if (!png_image_write_to_file(&img, path.c_str(), 0, im.px.data(), im.w, map))
        fail(path, std::string("cannot write: ") + img.message);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string preview;
    for (size_t i = 0; i < args.size(); i++)
        if (args[i] == "--preview") {
            if (i + 1 >= args.size())
                fail("mkfont", "--preview needs a file name");
            preview = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    if (args.size() != 3) {
        std::cerr << "usage: mkfont SOURCE.txt OUT.BMP OUT.BMX [--preview OUT.png]\n";
        return 2;
    }
    srcfont font = readsource(args[0]);
    sheet packed = pack(font, args[0]);
    writebmp(args[1], packed);
    writebmx(args[2], packed);
    if (!preview.empty()) {
        // The game's loader reads NAME.BMP and NAME.BMX from the current
        // directory.
        const fs::path bmp = fs::absolute(args[1]), bmx = fs::absolute(args[2]);
        if (bmp.parent_path() != bmx.parent_path() || bmp.stem() != bmx.stem() || bmp.extension() != ".BMP" ||
            bmx.extension() != ".BMX")
            fail("mkfont", "--preview needs the pair as NAME.BMP and NAME.BMX in one directory");
        const fs::path out = fs::absolute(preview);
        std::error_code ec;
        fs::current_path(bmp.parent_path(), ec);
        if (ec)
            fail(bmp.parent_path().string(), "cannot go there: " + ec.message());
        writepreview(out.string(), bmp.stem().string());
        std::cout << "widths (lenstr) of the sample lines:\n";
        for (const char* t : samples) {
            std::string shown = t;  // code page 437 letters as '?'
            for (char& c : shown)
                if (static_cast<unsigned char>(c) >= 128)
                    c = '?';
            std::cout << "  " << lenstr(t) << "  " << shown << "\n";
        }
        closefont(0);
    }
    return 0;
}
