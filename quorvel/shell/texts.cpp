// The list of every text the game draws, for the tests of their widths and
// the font preview.
#include "quorvel/shell/texts.h"

#include "quorvel/game/game.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/shell/shell.h"

#include <cstdint>

std::vector<screentext> gametexts()
{
    std::vector<screentext> out;
    for (const char* t : menutext)
        out.push_back({"menu", t});
    for (const char* t : instructtext)
        out.push_back({"instructions", t});
    out.push_back({"table", gangtitle});
    for (uint8_t m = 0; m < 7; m++)
        out.push_back({"high scores", headertext(m)});
    for (int32_t s : {INT32_MIN, INT32_MAX}) {
        out.push_back({"score entry", toolowtext(s)});
        out.push_back({"score entry", enteredtext(s, 200)});
    }

    // The problem screen with the widest numbers each part can show.
    prob = INT16_MAX;
    score = INT32_MIN;
    miss = INT16_MAX;
    diff = topdiff;
    out.push_back({"problem", statusline()});
    for (int16_t p : {int16_t(1), int16_t(0), int16_t(10)}) {
        pace = p;
        for (const gamemode& m : gamemodes) {
            desc = m.desc;
            out.push_back({"problem", headingline()});
            if (p != 1)
                out.push_back({"game over", pacedovertext()});
        }
        if (p != 1)
            out.push_back({"menu", pacenote()});
    }
    pace = 1;
    heks = 0;
    regneart = 4;  // at the top difficulty every number is below 4 diff + 3
    p1 = 131070, p2 = 131070, p4 = 131069, p5 = 131069;
    out.push_back({"problem", problemline()});
    regneart = 5;  // both roots at 2 diff + 1.5
    t1 = t2 = 65535.5;
    out.push_back({"problem", problemline()});
    t2 = 65534.5;
    out.push_back({"problem", missedtext()});
    heks = 1;
    for (int16_t k = 0; k <= 3; k++) {
        regneart = k;
        p1 = p2 = p3 = -1;  // FFFFFFFF
        out.push_back({"problem", problemline()});
        out.push_back({"problem", missedtext()});
    }
    heks = 0;
    return out;
}

std::vector<std::string> textlines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t cr = text.find('\r', from);
        out.push_back(text.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
        if (cr == std::string::npos)
            return out;
        from = cr + 1;
    }
}
