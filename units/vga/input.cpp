// The one-line input field.
#include "units/vga/vga.h"

// Input modes: 0 numeric, 1 text, 2 hexadecimal.
int16_t legal(int16_t tast, int16_t mode)
{
    // Both codes lie below 32, so no mode's range would admit them; Enter must pass or the field
    // could not end.
    if (tast == key_backspace || tast == key_enter)
        return 1;
    switch (mode) {
    case 0: return (tast >= 48 && tast <= 57) || tast == 45 || tast == 46;
    // The upper bound shuts out arrows and other keys coded 256 + scan code, which would not fit a
    // char.
    case 1: return tast >= 32 && tast <= 255;
    case 2: return (tast >= 48 && tast <= 57) || (tast >= 65 && tast <= 70) || (tast >= 97 && tast <= 102);
    default: return 0;
    }
}

namespace {
// The field of intext; when `leavable`, Esc at an empty field also leaves it,
// with *left set.
std::string field(int16_t maxc, int16_t maxx, uint8_t c, uint8_t mode, bool leavable, bool* left)
{
    // gprintf moves posonx and posony, so each redraw returns to this saved corner.
    const int16_t x = posonx, y = posony;
    const int16_t h = int16_t(fontsize[activefont] ? fdata(768) : 0);
    const std::string cursor(1, char(219));
    std::string t;
    *left = false;
    if (maxc > 255)
        maxc = 255;
    for (;;) {
        box(x, y, int16_t(x + maxx - 1), int16_t(y + h - 1), c);
        setkoord(x, y);
        gprintf(t + cursor);

        int16_t k;
        do {
            k = getkey();
            // Once text is typed, Esc falls through to legal, which refuses 27, and the wait goes
            // on.
            if (k == key_esc && leavable && t.empty()) {
                *left = true;
                return t;
            }
        } while (!legal(k, mode));
        if (mode == 2 && k >= 97 && k <= 102)
            k = int16_t(k - 32);
        // Enter and Backspace stop at the first test; a character that finds the field full is
        // dropped.
        if (k >= 32 && int16_t(t.size()) < maxc && lenstr(cursor) + lenstr(t) < maxx)
            t += char(k);
        if (k == key_backspace && !t.empty())
            t.pop_back();

        // Redrawn without the cursor, so Enter leaves just the text on screen.
        box(x, y, int16_t(x + maxx - 1), int16_t(y + h - 1), c);
        setkoord(x, y);
        gprintf(t + " ");
        if (k == key_enter)
            return t;
    }
}
}  // namespace

std::string intext(int16_t maxc, int16_t maxx, uint8_t c, uint8_t mode)
{
    bool left;
    return field(maxc, maxx, c, mode, false, &left);
}

bool leavabletext(int16_t maxc, int16_t maxx, uint8_t c, uint8_t mode, std::string* out)
{
    bool left;
    *out = field(maxc, maxx, c, mode, true, &left);
    // After Esc, *out is empty.
    return !left;
}
