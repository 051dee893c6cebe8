// The six game modes: their table, their starting state, the run of problems
// until the mode's end, and the score entry at the end of every game.
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/journal/journal.h"
#include "units/vga/vga.h"

// clang-format off
const gamemode gamemodes[6] = {
    // key desc                     regneart diff diff2 heks table unlimited brief     colour
    {'1', "easy level",               0, 0,  0, 0, 0, false, "easy",       9},   // light blue
    {'2', "a bit hard level",         0, 5,  0, 0, 1, false, "a bit hard", 10},  // light green
    {'3', "very hard level",          0, 10, 0, 0, 2, false, "very hard",  12},  // light red
    {'4', "normal, unlimited",        0, 0,  1, 0, 3, true,  "unlimited",  14},  // yellow
    {'5', "equations, unlimited",     4, 0,  0, 0, 4, true,  "equations",  13},  // light magenta
    {'6', "hexadecimal, 16 problems", 0, 4,  0, 1, 5, false, "hex",        11},  // light cyan
};
// clang-format on

const char* const drillmode = "drill";
const char* const challengemodehead = "challenge";
const char challengewordmark = ':';
const char* const lessonmodehead = "lesson ";

const gamemode* menugame(const std::string& mode)
{
    for (const gamemode& m : gamemodes)
        if (mode.size() == 1 && mode[0] == m.key)
            return &m;
    return nullptr;
}

std::string pacename(int16_t p) { return p == 0 ? "untimed" : p == 1 ? "" : "time x" + ltos(p); }

std::string pacemark() { return pace == 1 ? "" : ", " + pacename(pace); }

std::string pacedmode(const std::string& mode, int16_t p)
{
    if (p == 1)
        return mode;
    return mode + (p == 0 ? " untimed" : " x" + ltos(p));
}

int16_t modepace(const std::string& mode, std::string* base)
{
    // The mark pacedmode puts at the end, " untimed" or " x" and 2 to 10,
    // looked for only after a blank: every line of a journal asks, and a
    // menu game's mode has none.
    const size_t x = mode.rfind(' ');
    int16_t p = 1;
    if (x != std::string::npos && x > 0) {
        const std::string mark = mode.substr(x);
        for (int16_t k = 0; k <= 10 && p == 1; k++)
            if (k != 1 && mark == pacedmode("", k))
                p = k;
    }
    *base = p == 1 ? mode : mode.substr(0, x);
    return p;
}

bool gameover(const gamemode& m, int32_t answered, int32_t wrong) { return m.unlimited ? wrong >= 3 : answered >= 16; }

void modekind(const gamemode& m)
{
    regneart = m.regneart;
    diff = m.diff;
    diff2 = m.diff2;
    heks = m.heks;
}

void beginmode(const gamemode& m)
{
    clr(0);
    modekind(m);
    desc = std::string(m.desc).substr(0, 50);
    prob = 1;
    miss = 0;
    jourgame.clear();
    jourmode = std::string(1, m.key);
    coached = pace != 1;  // the six games at their own pace show no answer
    lastmiss.clear();
}

std::string pacedovertext()
{
    return "Game over: " + desc + pacemark() + "\r\rRight answers: " + ltos(prob - 1 - miss) + " of " + ltos(prob - 1) +
           "\rScore: " + ltos(score) + "\r\rA game " + (pace == 0 ? "without the clock" : "with a slower clock") +
           " keeps no high score:\rits answers are in the journal.\r\rPress any key.";
}

namespace {
// The end of a game at another pace, which enters no score table: its
// result until a key.
void pacedover()
{
    clr(0);
    gprintf(pacedovertext());
    showmissed();
    getkey();
}
}  // namespace

// score is not cleared here: the menu sets it to 0 before every choice.
void playmode(const gamemode& m)
{
    beginmode(m);
    do
        problem();
    while (!gameover(m, prob - 1, miss));
    if (pace == 1)
        enterhi(m.table);
    else
        pacedover();
}

void startgame1() { playmode(gamemodes[0]); }
void startgame2() { playmode(gamemodes[1]); }
void startgame3() { playmode(gamemodes[2]); }
void startunlimited() { playmode(gamemodes[3]); }
void startequ() { playmode(gamemodes[4]); }
void starthex() { playmode(gamemodes[5]); }
