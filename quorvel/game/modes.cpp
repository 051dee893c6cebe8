// The six game modes: their starting state, the run of problems until the
// mode's end, and the score entry at the end of every game.
#include "quorvel/game/game.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/journal/journal.h"
#include "units/vga/vga.h"

const gamemode gamemodes[6] = {
    // regneart diff diff2 heks desc                        table unlimited
    {0, 0, 0, 0, "easy level", 0, false},          {0, 5, 0, 0, "a bit hard level", 1, false},
    {0, 10, 0, 0, "very hard level", 2, false},    {0, 0, 1, 0, "normal, unlimited", 3, true},
    {4, 0, 0, 0, "equations, unlimited", 4, true}, {0, 4, 0, 1, "hexadecimal, 16 problems", 5, false},
};

void beginmode(const gamemode& m)
{
    clr(0);
    regneart = m.regneart;
    diff = m.diff;
    diff2 = m.diff2;
    heks = m.heks;
    desc = std::string(m.desc).substr(0, 50);
    prob = 1;
    miss = 0;
    jourgame.clear();
    jourmode.clear();
    for (int k = 0; k < 6; k++)
        if (&m == &gamemodes[k])
            jourmode = std::string(1, char('1' + k));
}

// score is not cleared here: the menu sets it to 0 before every choice.
void playmode(const gamemode& m)
{
    beginmode(m);
    do
        problem();
    while (m.unlimited ? miss != 3 : prob != 17);
    enterhi(m.table);
}

void startgame1() { playmode(gamemodes[0]); }
void startgame2() { playmode(gamemodes[1]); }
void startgame3() { playmode(gamemodes[2]); }
void startunlimited() { playmode(gamemodes[3]); }
void startequ() { playmode(gamemodes[4]); }
void starthex() { playmode(gamemodes[5]); }
