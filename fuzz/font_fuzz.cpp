// The font loader on arbitrary bitmap and metrics files, then text drawn
// and measured with whatever loaded.
//
// Input: two bytes (little-endian) give the length L of the bitmap file,
// one byte the slot and an optional memory limit, then the bitmap file's L
// bytes (fewer if the input ends first) and the metrics file's bytes, the
// rest of the input.
#include "fuzz/fuzzdir.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "units/vga/vga.h"

#include <string>

namespace {
std::string alltext;  // every character code once, and two line breaks
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enterdir(false);
    fuzz_screen(false);
    for (int c = 1; c < 256; c++)
        alltext += char(c);
    alltext += "\r\r";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return -1;
    size_t bmplen = size_t(data[0] | data[1] << 8);
    const uint8_t flags = data[2];
    data += 3;
    size -= 3;
    if (bmplen > size)
        bmplen = size;
    fuzz_writefile("F.BMP", data, bmplen);
    fuzz_writefile("F.BMX", data + bmplen, size - bmplen);

    // Slot from the low bits; a memory limit of 0 to 15.5 KB from the high
    // ones, so that each allocation of the load can be the one that fails.
    const uint8_t slot = uint8_t((flags & 15) % maxfont);
    const int32_t limit = flags & 0x80 ? int32_t(flags & 0x70) * 128 + (flags & 15) * 61 : -1;
    pf_test_memlimit(limit);
    const int32_t before = pf_maxavail();
    const uint8_t active = activefont;

    const int16_t r = initfont("F", slot);
    FUZZ_CHECK(r == 0 || r == -5 || r == -6 || r == font_badbitmap || r == font_badmetrics);
    if (r != 0) {
        // A failed load leaves its slot empty, holds nothing, and keeps the
        // active slot.
        FUZZ_CHECK(fontsize[slot] == 0);
        FUZZ_CHECK(pf_maxavail() == before);
        FUZZ_CHECK(activefont == active);
    } else {
        FUZZ_CHECK(activefont == slot && fontsize[slot] != 0);
        FUZZ_CHECK(fontsize[slot] == uint16_t(fontxsize[slot] * fontysize[slot]));
        clr(0);
        setkoord(0, 0);
        gprintf(alltext);
        setkoord(300, 195);
        gprintf(alltext);
        setkoord(-20, -5);
        gprintf("Score: -1234567890");
        int16_t len = lenstr(alltext);
        (void)len;
        closefont(slot);
        FUZZ_CHECK(fontsize[slot] == 0);
        FUZZ_CHECK(pf_maxavail() == before);
    }
    pf_test_memlimit(-1);
    return 0;
}
