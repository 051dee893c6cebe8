// The high-score store, viewer and score entry on an arbitrary score file.
//
// Input: a 7-byte head, a name, then the file. The head is the table the
// game is played for (byte 0, mod 6), its final score (bytes 1-4,
// big-endian signed), the entry the viewer first highlights (byte 5) and
// the length of the name (byte 6). The name's bytes are typed as keys at the
// name prompt. What follows is QUORVEL.HSC: the score image when as long
// as a whole image (hsc_size) or longer (the rest is ignored), zero-padded
// to a whole image when shorter, since a short file ends the start-up.
#include "fuzz/fuzzdir.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/hiscore/hsclayout.h"
#include "units/vga/vga.h"

#include <cstring>
#include <string>

namespace {
const size_t hsize = hsc_size;
std::string viewkeys;  // every line of every table, then all the table keys

int32_t scoreat(const uint8_t* img, int mode, int place)
{
    const uint8_t* e = img + mode * hsc_tablesize + place * hsc_entrysize + hsc_score;
    return int32_t(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
}

bool ordered(const uint8_t* img, int mode)
{
    for (int p = 1; p < hsc_entries; p++)
        if (scoreat(img, mode, p) > scoreat(img, mode, p - 1))
            return false;
    return true;
}

void held(uint8_t* img)
{
    for (size_t k = 0; k < hsize; k++)
        img[k] = hiread(uint16_t(k));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enterdir(true);
    fuzz_screen(true);
    fuzz_endkeys();
    for (int t = 0; t < hsc_tables; t++) {
        viewkeys += "Home ";
        for (int k = 0; k < 13; k++)
            viewkeys += "PgDn ";
        viewkeys += "Down Up End PgUp Up Down Right ";
    }
    viewkeys += "Left \"-\" \"+\" Enter \"x\" Esc";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return -1;
    const uint8_t table = data[0] % 6;
    const int32_t final = int32_t(uint32_t(data[1]) << 24 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 8 | data[4]);
    const int16_t first = int16_t(data[5] % hsc_entries);
    size_t namelen = data[6];
    data += 7;
    size -= 7;
    if (namelen > size)
        namelen = size;
    const uint8_t* name = data;
    data += namelen;
    size -= namelen;

    static uint8_t file[hsize], img[hsize], after[hsize];
    std::memset(file, 0, hsize);
    std::memcpy(file, data, size < hsize ? size : hsize);
    if (size >= hsize)
        fuzz_writefile("QUORVEL.HSC", data, size);
    else
        fuzz_writefile("QUORVEL.HSC", file, hsize);

    loadhi();
    held(img);
    FUZZ_CHECK(std::memcmp(img, file, hsize) == 0);

    FUZZ_CHECK(pf_test_script(viewkeys.c_str()) == 0);
    viewhighscores(table, first);
    FUZZ_CHECK(pf_test_scriptleft() == 0);

    std::string keys;
    for (size_t k = 0; k < namelen; k++)
        if (name[k])
            keys += "key:" + std::to_string(name[k]) + " ";
    keys += "Enter Esc";
    FUZZ_CHECK(pf_test_script(keys.c_str()) == 0);
    score = final;
    const bool qualifies = final > scoreat(img, table, hsc_entries - 1);
    enterhi(table);

    held(after);
    if (!qualifies) {
        FUZZ_CHECK(std::memcmp(after, img, hsize) == 0);
    } else {
        // Only this table changed, it keeps its order, the new entry has a
        // name, and the file holds the image.
        for (int t = 0; t < hsc_tables; t++)
            if (t != table)
                FUZZ_CHECK(std::memcmp(after + t * hsc_tablesize, img + t * hsc_tablesize, hsc_tablesize) == 0);
        if (ordered(img, table))
            FUZZ_CHECK(ordered(after, table));
        // Above the new entry nothing moved; below it every entry moved
        // down one place, and the last one is gone.
        FUZZ_CHECK(m1 == table && i1 >= 0 && i1 < hsc_entries);
        const uint8_t* was = img + table * hsc_tablesize;
        const uint8_t* now = after + table * hsc_tablesize;
        const size_t above = size_t(i1) * hsc_entrysize;
        FUZZ_CHECK(std::memcmp(now, was, above) == 0);
        FUZZ_CHECK(
            std::memcmp(now + above + hsc_entrysize, was + above, size_t(hsc_entries - 1 - i1) * hsc_entrysize) == 0);
        FUZZ_CHECK(now[above + hsc_name] != 0);
        FUZZ_CHECK(getscorehi(table, uint16_t(i1)) == final);
        std::vector<uint8_t> saved = fuzz_readfile("QUORVEL.HSC");
        FUZZ_CHECK(saved.size() == hsize && std::memcmp(saved.data(), after, hsize) == 0);
    }
    return 0;
}
