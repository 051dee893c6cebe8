/*
 * Moves bytes between files and memory for the tests, sets up a game directory, and judges
 * screenshots against stored PNG pictures. Pictures pass through libpng into palette indexes and
 * palette bytes, and the comparison goes by index alone. Reading reports trouble as an empty
 * value, while writefile ends the test program when it cannot open its file. An environment
 * variable turns the comparison into a replacement of the stored picture.
 */
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <png.h>
#include <unistd.h>

void writefile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps line ends as they are on Windows too.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    // An empty vector's data may be null, so nothing is passed to fwrite; the file is still made,
    // with length 0.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void writefile(const std::string& path, const std::string& text)
{
    writefile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readfile(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file and an empty one look alike to the caller; exists tells them apart.
    if (!f)
        return out;
    uint8_t buf[8192];
    size_t n;
    // Reads until nothing comes: 20000 bytes arrive as 8192, 8192 and 3616.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> names(const std::string& dir)
{
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                v.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and tests need a fixed one to compare with.
    std::sort(v.begin(), v.end());
    return v;
}

std::string gamedir()
{
    std::string dir = scratchdir();
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        writefile(dir + "/" + f, readfile(std::string(QUORVEL_BIN_DIR) + "/" + f));
    return dir;
}

// Runs under runbin's default limit of 300 seconds.
runresult replay(const std::string& dir, const std::string& script, const std::vector<std::string>& args)
{
    return runbin(dir, "quorvel-replay", script, args);
}

namespace {
// Reads an 8-bit palette PNG from an open file; the caller closes it.
picture readpngfile(FILE* f)
{
    picture p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng comes back here on an error in any later call. An empty picture is returned, not p,
    // which may be half filled by then.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return picture{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Another kind of PNG is no error to libpng; p then stays at width 0 without pixels, which
    // callers take as unreadable.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
        p.width = int(png_get_image_width(png, info));
        p.height = int(png_get_image_height(png, info));
        png_colorp pal = nullptr;
        int npal = 0;
        png_get_PLTE(png, info, &pal, &npal);
        for (int i = 0; i < npal; i++) {
            p.palette.push_back(pal[i].red);
            p.palette.push_back(pal[i].green);
            p.palette.push_back(pal[i].blue);
        }
        // Sized before the rows are read, as libpng writes straight into it. At 8 bits a pixel is
        // one byte, so in a picture 320 wide row 2 starts at 640.
        p.pixels.resize(size_t(p.width) * size_t(p.height));
        for (int y = 0; y < p.height; y++)
            png_read_row(png, p.pixels.data() + size_t(y) * size_t(p.width), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return p;
}
}  // namespace

picture readpng(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return picture{};
    picture p = readpngfile(f);
    std::fclose(f);
    return p;
}

extent inked(const picture& p)
{
    // The starting values lie outside a 320 by 200 screen, so the first inked pixel replaces them.
    // A blank picture keeps them and has top 200 below bottom -1. A larger picture would not get a
    // true top or left.
    extent e;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (at(p, x, y) != 0) {
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
            }
    return e;
}

bool isgrey(uint8_t c) { return std::find(std::begin(fontgreys), std::end(fontgreys), c) != std::end(fontgreys); }

bool greysonly(const picture& p)
{
    // A picture without pixels passes, so a caller must test for that itself.
    for (uint8_t c : p.pixels)
        if (!(c == 0 || isgrey(c)))
            return false;
    return true;
}

namespace {
// The picture as an 8-bit palette PNG into f; false on a fault of libpng's.
// Nothing here may need destroying when libpng jumps back out.
bool pngout(FILE* f, const picture& shot, const png_color* pal, int colours)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is tested first because setjmp needs a live png; when png is null, info is null as
    // well.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(shot.width), png_uint_32(shot.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, pal, colours);
    // The size and palette must be set by now, since this writes everything that precedes the
    // rows.
    png_write_info(png, info);
    for (int y = 0; y < shot.height; y++)
        png_write_row(png, shot.pixels.data() + size_t(y) * size_t(shot.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the picture as an 8-bit palette PNG; false when it cannot.
bool writepng(const std::string& path, const picture& shot)
{
    // Three bytes make one colour: 768 bytes give 256 entries.
    std::vector<png_color> pal(shot.palette.size() / 3);
    for (size_t i = 0; i < pal.size(); i++)
        pal[i] = {shot.palette[3 * i], shot.palette[3 * i + 1], shot.palette[3 * i + 2]};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = pngout(f, shot, pal.data(), int(pal.size()));
    // The close comes first in the test so that it happens even after a failed write, and because
    // buffered bytes can still fail there. Removing the file keeps half a picture from being taken
    // for a golden one later.
    if (std::fclose(f) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::string golden(const std::string& name, const picture& shot) { return goldenin(QUORVEL_GOLDEN_DIR, name, shot); }

std::string goldenin(const std::string& dir, const std::string& name, const picture& shot)
{
    const std::string path = dir + "/" + name + ".png";
    const std::string actual = dir + "/" + name + ".actual.png";
    // Stands before the update switch, so a run that made no screenshot cannot replace a golden
    // picture.
    if (shot.pixels.empty())
        return "no screenshot";
    const char* update = std::getenv("QUORVEL_UPDATE_GOLDEN");
    // Only the exact value 1 updates; 0 or an empty value compares as usual.
    if (update && std::strcmp(update, "1") == 0) {
        if (!writepng(path, shot))
            return "cannot write " + path;
        std::remove(actual.c_str());
        return "";
    }
    picture want = readpng(path);
    if (want.pixels.empty())
        return "no golden " + path + " (run with QUORVEL_UPDATE_GOLDEN=1 to make it)";
    std::string differs;
    // Sizes must agree before pixels are looked at, because at() reckons with each picture's own
    // width and checks no bounds.
    if (want.width != shot.width || want.height != shot.height) {
        differs = "the size differs from " + path;
    } else {
        int differ = 0, firstx = -1, firsty = -1;
        // The count goes up only for an unequal pair and is 0 just at the first, whose place is
        // kept. Rows are scanned from the top, so that is the topmost one, then the leftmost.
        for (int y = 0; y < shot.height; y++)
            for (int x = 0; x < shot.width; x++)
                if (at(shot, x, y) != at(want, x, y) && differ++ == 0) {
                    firstx = x;
                    firsty = y;
                }
        if (differ == 0) {
            std::remove(actual.c_str());  // a picture of an earlier mismatch
            return "";
        }
        // A long path is cut to fit; the count stands in front of it and survives.
        char buf[160];
        std::snprintf(buf, sizeof buf, "%d pixels differ from %s, the first at (%d, %d)", differ, path.c_str(), firstx,
                      firsty);
        differs = buf;
    }
    if (!writepng(actual, shot))
        return differs + "; cannot write " + actual;
    return differs + "; what was drawn is in " + actual;
}
