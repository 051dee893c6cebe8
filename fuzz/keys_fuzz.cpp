// The line input and the whole menu fed arbitrary key streams.
//
// Input: byte 0 picks the target: 0-2 the line input alone in mode 0
// (numeric), 1 (text) or 2 (hexadecimal), with bytes 1-4 as its character
// limit, width and place on the screen; anything else the menu loop. The
// rest are keys: a byte 1-254 is that character; 0 and the next byte are an
// extended key (0, then that scan code); 255 and the next byte let that many
// ticks pass. Once the keys run out, every key wait gives Enter and Esc in
// turn, which ends every screen: a game's answers and its name, the
// viewer, the information screens and at last the menu. So each input ends
// after a number of keys bounded by its length.
#include "fuzz/fuzzdir.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enterdir(true);
    fuzz_screen(true);
    pf_tickstart(newhandler);
    fuzz_endkeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return -1;
    const uint8_t target = data[0];
    size_t at = 1;
    uint8_t arg[4] = {0, 0, 0, 0};
    if (target < 3)
        for (int k = 0; k < 4 && at < size; k++)
            arg[k] = data[at++];

    std::string script;
    while (at < size) {
        const uint8_t b = data[at++];
        if ((b == 0 || b == 255) && at >= size)
            break;
        if (b == 0)
            script += "key:" + std::to_string(256 + data[at++]) + " ";
        else if (b == 255)
            script += "wait:" + std::to_string(data[at++]) + " ";
        else
            script += "key:" + std::to_string(b) + " ";
    }
    FUZZ_CHECK(pf_test_script(script.c_str()) == 0);

    // Every input starts from empty score tables, no journal and the same
    // generator.
    unlink("QUORVEL.HSC");
    unlink("QUORVEL.CSV");
    loadhi();
    pf_randomize(1);
    score = 0;
    clr(0);

    if (target < 3) {
        const int16_t maxc = arg[0], maxx = int16_t(1 + arg[1]);
        setkoord(int16_t(arg[2] % 320), int16_t(arg[3] % 200));
        std::string t = intext(maxc, maxx, 1, target);
        FUZZ_CHECK(t.size() <= size_t(maxc));
        for (unsigned char c : t)
            FUZZ_CHECK(legal(c, target) && c >= 32 && !(target == 2 && c >= 'a'));
    } else {
        menuloop();
        FUZZ_CHECK(valg == 9);
    }
    return 0;
}
