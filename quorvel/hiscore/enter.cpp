// Entering a finished game's score into its table.
#include "platform/platform.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "units/vga/vga.h"

#include <string>

std::string toolowtext(int32_t s)
{
    return "Your score of " + ltos(s) + " was not even enough to enter the\rlist. Better game next time!";
}

std::string enteredtext(int32_t s, int32_t place)
{
    return "Congratulations, you have entered the hall of fame.\rYour score is " + ltos(s) + " and your place is " +
           ltos(place) + ".\r\r";
}

void enterhi(uint8_t mode)
{
    if (score <= getscorehi(mode, hsc_entries - 1)) {
        clr(0);
        gprintf(toolowtext(score));
        getkey();
        return;
    }

    // Every lower entry moves one place down; the new one comes after the
    // equal scores that were there before it.
    uint16_t n = makeroomhi(mode, score);

    int16_t year;
    uint8_t month, day;
    pf_today(&year, &month, &day);
    putcharhi(mode, n, hsc_day, uint16_t(48 + day / 10));
    putcharhi(mode, n, hsc_day + 1, uint16_t(48 + day % 10));
    putcharhi(mode, n, hsc_month, month);
    putcharhi(mode, n, hsc_year, uint16_t(48 + year / 1000));
    putcharhi(mode, n, hsc_year + 1, uint16_t(48 + (year / 100) % 10));
    putcharhi(mode, n, hsc_year + 2, uint16_t(48 + (year / 10) % 10));
    putcharhi(mode, n, hsc_year + 3, uint16_t(48 + year % 10));

    const uint32_t s = uint32_t(score);
    putcharhi(mode, n, hsc_score, uint16_t((s >> 24) & 0xFF));
    putcharhi(mode, n, hsc_score + 1, uint16_t((s >> 16) & 0xFF));
    putcharhi(mode, n, hsc_score + 2, uint16_t((s >> 8) & 0xFF));
    putcharhi(mode, n, hsc_score + 3, uint16_t(s & 0xFF));

    clr(0);
    gprintf(enteredtext(score, n + 1));

    // A window closed or a signal while the name is typed ends the name
    // there; the entry is still stored and saved before the program ends.
    pf_holdquit(1);
    std::string navn = intext(32, 300, 1, 1);
    if (navn.size() > 35)
        navn.resize(35);
    if (navn.empty())
        navn = "(anonymous)";

    for (uint16_t pos = 0; pos < hsc_namesize; pos++)
        putcharhi(mode, n, pos, 0);
    for (uint16_t pos = 0; pos < hsc_namesize && pos < navn.size(); pos++)
        putcharhi(mode, n, pos, uint8_t(navn[pos]));

    n = mergehi(mode, n);
    pf_holdquit(0);
    viewhighscores(mode, int16_t(n));
}
