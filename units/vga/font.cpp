// Font slots: a glyph sheet from the font bitmap file (name + ".BMP") and a
// metrics table from the font metrics file (name + ".BMX").
#include "platform/platform.h"
#include "units/vga/fontfile.h"
#include "units/vga/vga.h"

#include <cstdint>

uint8_t* fontpoint[maxfont] = {};
uint16_t fontsize[maxfont] = {};
int16_t fontxsize[maxfont] = {};
int16_t fontysize[maxfont] = {};
uint8_t* fontdata[maxfont] = {};
uint8_t activefont = 0;

namespace {
const int32_t maxfile = 64000;
uint8_t* filebuf = nullptr;  // the file initfont has just read
int32_t filelen = 0;

uint8_t rtemp(uint16_t w) { return filebuf[w]; }

void releasebuf()
{
    pf_freemem(filebuf);
    filebuf = nullptr;
    filelen = 0;
}

void releasesheet(uint8_t n)
{
    pf_freemem(fontpoint[n]);
    fontpoint[n] = nullptr;
    fontsize[n] = 0;
}

// Opens and reads a whole file of at most 64000 bytes into filebuf.
// Returns 0, -4 (cannot open), -5 (too large) or -6 (no memory). A file that
// opened but cannot be read or closed ends the program.
int16_t readwhole(const std::string& name)
{
    int f = pf_open(pf_fontfile(name.c_str()), pf_read);
    if (f < 0)
        return -4;
    int32_t size = pf_filesize(f);
    if (size < 0) {
        pf_writeln(("Error reading " + name).c_str());
        pf_exit(100);
    }
    if (size > maxfile) {
        pf_close(f);
        return -5;
    }
    if (pf_maxavail() < size) {
        pf_close(f);
        return -6;
    }
    filebuf = static_cast<uint8_t*>(pf_getmem(size > 0 ? size : 1));
    if (!filebuf) {
        pf_close(f);
        return -6;
    }
    filelen = size;
    if (pf_readblock(f, filebuf, size) != size || pf_close(f) != 0) {
        pf_writeln(("Error reading " + name).c_str());
        pf_exit(100);
    }
    return 0;
}

bool isdigitorminus(uint8_t b) { return b == 45 || (b >= 48 && b <= 57); }

// A run of digits and minus signs as a signed 32-bit decimal number, from its
// first 20 bytes; anything that is not such a number counts 0.
int32_t runvalue(const uint8_t* run, int32_t len)
{
    if (len > 20)
        len = 20;
    int32_t i = 0;
    bool neg = false;
    if (run[0] == 45) {
        neg = true;
        i = 1;
    }
    if (i >= len)
        return 0;
    int64_t v = 0;
    for (; i < len; i++) {
        if (run[i] == 45)
            return 0;
        v = v * 10 + (run[i] - 48);
        if (v > 2147483648LL)
            return 0;
    }
    if (neg)
        v = -v;
    if (v > 2147483647LL)
        return 0;
    return int32_t(v);
}
}  // namespace

void closefont(uint8_t n)
{
    if (n >= maxfont || fontsize[n] == 0)
        return;
    releasesheet(n);
    pf_freemem(fontdata[n]);
    fontdata[n] = nullptr;
}

int bmxparse(const uint8_t* buf, int32_t len, uint8_t* m)
{
    int32_t at = 0;
    int entries = 0;
    for (; entries < 770; entries++) {
        while (at < len && !isdigitorminus(buf[at]))
            at++;
        if (at >= len)
            break;
        int32_t start = at;
        while (at < len && isdigitorminus(buf[at]))
            at++;
        m[entries] = uint8_t(uint32_t(runvalue(buf + start, at - start)) & 0xff);
    }
    return entries;
}

int16_t initfont(const std::string& s, uint8_t n)
{
    if (s.size() > 8)
        return -3;
    if (n >= maxfont)
        return -1;
    closefont(n);

    // The glyph sheet: pixel (x, y) is byte 886 + W * (H - y) + x of the
    // bitmap file, which for an 8-bit bitmap 192 pixels wide with the usual
    // 1078-byte header is exactly its bottom-up pixel rows.
    int16_t r = readwhole(s + ".BMP");
    if (r != 0)
        return r;
    if (filelen < 24) {
        releasebuf();
        return font_badbitmap;
    }
    const int16_t w = int16_t(rtemp(18) + 256 * rtemp(19));
    const int16_t h = int16_t(rtemp(22) + 256 * rtemp(23));
    fontxsize[n] = w;
    fontysize[n] = h;
    const int32_t sheet = int32_t(w) * h;
    // The last byte read is 886 + W * H + W - 1 (row 0, last column).
    if (w <= 0 || h <= 0 || sheet > 65535 || 886 + sheet + w > filelen) {
        releasebuf();
        return font_badbitmap;
    }
    if (pf_maxavail() < sheet || !(fontpoint[n] = static_cast<uint8_t*>(pf_getmem(sheet)))) {
        releasebuf();
        return -6;
    }
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint8_t v = rtemp(uint16_t(886 + w * (h - y) + x));
            if (v > 10) {
                releasebuf();
                releasesheet(n);
                return font_badbitmap;
            }
            fontpoint[n][x + y * w] = v;
        }
    releasebuf();
    fontsize[n] = uint16_t(sheet);

    // The metrics table: 770 numbers, each a run of digits and minus signs.
    r = readwhole(s + ".BMX");
    if (r != 0) {
        releasesheet(n);
        return r;
    }
    if (pf_maxavail() < 770 || !(fontdata[n] = static_cast<uint8_t*>(pf_getmem(770)))) {
        releasebuf();
        releasesheet(n);
        return -6;
    }
    const int entries = bmxparse(filebuf, filelen, fontdata[n]);
    releasebuf();

    // Every glyph that draws anything must lie inside the sheet.
    bool fits = entries == 770;
    const uint8_t* m = fontdata[n];
    for (int c = 0; fits && c < 256; c++)
        if (m[3 * c + 2] != 0 && m[768] != 0)
            fits = m[3 * c] + m[3 * c + 2] <= w && m[3 * c + 1] + m[768] <= h;
    if (!fits) {
        pf_freemem(fontdata[n]);
        fontdata[n] = nullptr;
        releasesheet(n);
        return font_badmetrics;
    }
    activefont = n;
    return 0;
}
