// Entering a finished game's score into its table.
#include "platform/platform.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "units/vga/vga.h"

#include <string>

void enterhi(uint8_t mode)
{
    if (score <= getscorehi(mode, 199)) {
        clr(0);
        gprintf("Your score of " + ltos(score) + " was not even enough to enter the\r");
        gprintf("list. Better game next time!");
        getkey();
        return;
    }

    // Move every lower entry one place down, from the 199th upwards; the
    // new entry goes just below the last one that is at least as high, so
    // it comes after the equal scores that were there before it.
    int16_t k = 198;
    while (k >= 0 && getscorehi(mode, uint16_t(k)) < score) {
        for (uint16_t pos = 0; pos < 43; pos++)
            putcharhi(mode, uint16_t(k + 1), pos, getcharhi(mode, uint16_t(k), pos));
        k--;
    }
    const uint16_t n = uint16_t(k + 1);

    int16_t year;
    uint8_t month, day;
    pf_today(&year, &month, &day);
    putcharhi(mode, n, 36, uint16_t(48 + day / 10));
    putcharhi(mode, n, 37, uint16_t(48 + day % 10));
    putcharhi(mode, n, 38, month);
    putcharhi(mode, n, 39, uint16_t(48 + year / 1000));
    putcharhi(mode, n, 40, uint16_t(48 + (year / 100) % 10));
    putcharhi(mode, n, 41, uint16_t(48 + (year / 10) % 10));
    putcharhi(mode, n, 42, uint16_t(48 + year % 10));

    const uint32_t s = uint32_t(score);
    putcharhi(mode, n, 32, uint16_t((s >> 24) & 0xFF));
    putcharhi(mode, n, 33, uint16_t((s >> 16) & 0xFF));
    putcharhi(mode, n, 34, uint16_t((s >> 8) & 0xFF));
    putcharhi(mode, n, 35, uint16_t(s & 0xFF));

    clr(0);
    gprintf("Congratulations, you have entered the hall of fame.\r");
    gprintf("Your score is " + ltos(score) + " and your place is " + ltos(n + 1) + ".\r\r");

    std::string navn = intext(32, 300, 1, 1);
    if (navn.size() > 35)
        navn.resize(35);
    if (navn.empty())
        navn = "(anonymous)";

    for (uint16_t pos = 0; pos < 32; pos++)
        putcharhi(mode, n, pos, 0);
    for (uint16_t pos = 0; pos < 32 && pos < navn.size(); pos++)
        putcharhi(mode, n, pos, uint8_t(navn[pos]));

    savehi();
    viewhighscores(mode, int16_t(n));
}
