/*
 * Runs the main menu until the player leaves. menuloop draws the screen, waits for a key the menu
 * knows, turns it into valg, calls the chosen screen or game and then draws the menu afresh. The
 * pace from the game's state decides two things here: whether a line about the clock is added near
 * the bottom, and how the high scores are read before they are shown.
 */
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

int16_t tast = 0;
uint8_t valg = 0;

const char* const menutext[11] = {
    "ZINDRAKO\r\r",
    "1. Start easy game, 16 problems\r",
    "2. Start a bit hard game, 16 problems\r",
    "3. Start very hard game, 16 problems\r",
    "4. Start normal game, unlimited (3 wrong and you're out)\r",
    "5. Start equations game, unlimited\r",
    "6. Start hexadecimal game, 16 problems\r",
    "8. View high scores\r",
    "9. Exit game\r\r",
    "0. Quick instructions\r",
    "A. Hexadecimal multiplication table",
};

void mainmenu()
{
    clr(0);
    for (const char* t : menutext)
        gprintf(t);
    if (pace != 1) {
        setkoord(0, 180);
        gprintf(pacenote());
    }
}

std::string pacenote()
{
    if (pace == 0)
        return "Untimed: no clock, every right answer scores alike.";
    return "Time x" + ltos(pace) + ": the clock runs " + ltos(pace) + " times slower.";
}

namespace {
bool accepted(int16_t k) { return (k >= 48 && k <= 58) || k == 65 || k == 97 || k == key_esc; }
}  // namespace

void menuloop()
{
    do {
        mainmenu();
        do
            tast = getkey();
        while (!accepted(tast));
        // A digit gives its own value, so 49 becomes 1. A letter is first folded to upper case and
        // then counted from 10: 97 becomes 65, and 65 - 55 gives 10. Whatever Esc yields here is
        // overwritten with 9 below.
        valg = uint8_t(tast - 48);
        if (tast > 96)
            tast = int16_t(tast - 32);
        if (tast > 64)
            valg = uint8_t(tast - 55);
        if (tast == key_esc)
            valg = 9;
        score = 0;
        switch (valg) {
        case 0: instruct(); break;
        case 1: startgame1(); break;
        case 2: startgame2(); break;
        case 3: startgame3(); break;
        case 4: startunlimited(); break;
        case 5: startequ(); break;
        case 6: starthex(); break;
        case 8:
            if (pace == 1)
                refreshhi();  // what classmates saved since start-up
            else
                peekhi();  // a game at another pace never loaded them
            viewhighscores(0, 0);
            break;
        case 10: gangtable(); break;
        default:  // 7 does nothing; 9 leaves
            break;
        }
    } while (valg != 9);
}
