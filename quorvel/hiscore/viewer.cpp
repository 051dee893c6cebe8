// The high-score viewer: one table at a time, 16 entries to a page, with the
// line of the entry (m1, i1) highlighted.
#include "quorvel/game/numtext.h"
#include "quorvel/hiscore/hiscore.h"
#include "units/vga/vga.h"

#include <string>

// Draws one score table on the screen and lets the keys move through its lines and on to the other
// tables. viewhighscores keeps the entry to highlight in m1 and i1, then loops: it draws the
// heading and 16 rows, waits for a key and changes the table or the top line. hiline reads m1 and
// i1 for each row, so they must be set before anything is drawn. The top line stays within 0 to
// lastlinje, which keeps the last row at 199 or below.
int16_t m1 = 0, i1 = 0;

const char* const lev[hsc_tables] = {
    "Easy level, 16 problems",
    "A bit hard level, 16 problems",
    "Very hard level, 16 problems",
    "Normal, unlimited problems",
    "Equations, unlimited problems",
    "Hexadecimal, 16 problems",
    "",
};

namespace {

const char* const month[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

const uint8_t lastlinje = 184;  // 200 - 16: the last top line with a full page

// A month byte outside 1-12 comes only from a foreign or damaged file.
std::string monthname(uint8_t m)
{
    if (m < 1 || m > 12)
        return "???";
    return month[m - 1];
}

}  // namespace

std::string headertext(uint8_t mode) { return std::string("High scores for ") + lev[mode]; }

void header(uint8_t mode)
{
    setkoord(0, 0);
    box(0, 0, 319, 9, 0);
    gprintf(headertext(mode));
    const uint8_t stripe[5] = {19, 23, 27, 23, 19};
    for (int16_t k = 0; k < 5; k++)
        box(0, int16_t(10 + k), 319, int16_t(10 + k), stripe[k]);
    setkoord(0, 15);
    gprintf("Place");
    setkoord(26, 15);
    gprintf("Name");
    setkoord(int16_t(210 - lenstr("Score")), 15);
    gprintf("Score");
    setkoord(220, 15);
    gprintf("Date");
}

void hiline(uint8_t mode, uint8_t l, int16_t y)
{
    // The bar is painted before the text because it also wipes what the row showed before; its 10
    // pixels match the row spacing in skjerm.
    box(0, y, 319, int16_t(y + 9), (mode == m1 && l == i1) ? 1 : 0);

    const std::string place = ltos(l + 1);
    // The width includes the blank after the dot, though it is not printed, so numbers of any
    // length end just short of the name at 26.
    setkoord(int16_t(26 - lenstr(place + ". ")), y);
    gprintf(place + ".");

    if (getcharhi(mode, l, 0) == 0)
        return;  // an empty entry shows its place number only

    setkoord(26, y);
    // A name that fills all hsc_namesize bytes has no zero after it, so the count ends the loop
    // too.
    for (uint16_t k = 0; k < hsc_namesize; k++) {
        const uint8_t ch = getcharhi(mode, l, k);
        if (ch == 0)
            break;
        gprintf(std::string(1, char(ch)));
    }

    const std::string s = ltos(getscorehi(mode, l));
    setkoord(int16_t(210 - lenstr(s)), y);
    gprintf(s);

    // Day and year are stored as characters, the month as a number: '0', '5' and 3 give "05. March
    // " and then the year.
    std::string date;
    date += char(getcharhi(mode, l, hsc_day));
    date += char(getcharhi(mode, l, hsc_day + 1));
    date += ". ";
    date += monthname(getcharhi(mode, l, hsc_month));
    date += " ";
    for (uint16_t k = hsc_year; k < hsc_entrysize; k++)
        date += char(getcharhi(mode, l, k));
    setkoord(220, y);
    gprintf(date);
}

void skjerm(uint8_t mode, uint8_t linje)
{
    for (int16_t k = 0; k < 16; k++)
        hiline(mode, uint8_t(linje + k), int16_t(30 + 10 * k));
}

void viewhighscores(int16_t modue, int16_t i)
{
    m1 = modue;
    i1 = i;
    uint8_t mode = uint8_t(modue);
    // Puts the entry on the ninth row where it can: entry 50 gives top 42, entry 3 gives 0, entry
    // 195 gives 184. The signed type lets a result below zero be caught before it is narrowed to a
    // byte.
    int16_t top = int16_t(i - 8);
    if (top < 0)
        top = 0;
    if (top > lastlinje)
        top = lastlinje;
    uint8_t linje = uint8_t(top);
    clr(0);
    int16_t tast;
    do {
        header(mode);
        skjerm(mode, linje);
        tast = getkey();
        switch (tast) {
        case key_enter:
        case '+':
        case key_right:
            mode = mode == 6 ? 0 : uint8_t(mode + 1);
            linje = 0;
            break;
        case '-':
        case key_left:
            mode = mode == 0 ? 6 : uint8_t(mode - 1);
            linje = 0;
            break;
        case key_home: linje = 0; break;
        case key_end: linje = lastlinje; break;
        case key_up:
            if (linje > 0)
                linje--;
            break;
        case key_down:
            if (linje < lastlinje)
                linje++;
            break;
        // Pages move 15 lines, so one line stays in view. Testing first keeps the byte from
        // wrapping: 10 - 15 would become 251.
        case key_pgup: linje = linje < 15 ? 0 : uint8_t(linje - 15); break;
        case key_pgdn: linje = linje > lastlinje - 15 ? lastlinje : uint8_t(linje + 15); break;
        default:  // Esc ends the loop; any other key only redraws
            break;
        }
    } while (tast != key_esc);
}
