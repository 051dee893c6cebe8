// The two screens that only show information: the instructions and the
// hexadecimal multiplication table. Each ends on any one key, which is
// dropped.
#include "quorvel/game/numtext.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

const char* const instructtext[14] = {
    "ZINDRAKO\r\r",
    "Your task is simple: As fast as possible you must solve the mathematical\r",
    "problems given to you. The faster the more the score.\r\r",
    "Solve a problem in 0.5 seconds and you will get 858 points.\r",
    "1 second - 702 points\r",
    "1.5 seconds - 562 points\r",
    "2 seconds - 439 points\r",
    "3 seconds - 232 points\r",
    "4 seconds - 102 points\r",
    "5 seconds - 40 points\r",
    "10 seconds - 21 points\r\r",
    "USING A CALCULATOR IS STRICTLY PROHIBITED! And you would never be a\r",
    "great scorer on the easier levels anyway. This game is meant for\r",
    "training your skull.",
};

const char gangtitle[] = "Hexadecimal multiplication table";

void instruct()
{
    clr(0);
    for (const char* t : instructtext)
        gprintf(t);
    getkey();
}

// 17 x 17 cells of 17 x 11 pixels from y = 14: a 16 x 10 fill, then the
// right and bottom grid lines, then the label right-aligned to end at
// x = 17i + 14. The last row's bottom line falls on y = 200, off the screen.
void gangtable()
{
    clr(0);
    box(0, 9, 319, 9, 19);
    box(0, 10, 319, 10, 23);
    box(0, 11, 319, 11, 27);
    box(0, 12, 319, 12, 23);
    box(0, 13, 319, 13, 19);
    gprintf(gangtitle);
    for (int16_t j = 0; j <= 16; j++)
        for (int16_t i = 0; i <= 16; i++) {
            const int16_t x = int16_t(17 * i), y = int16_t(11 * j + 14);
            box(x, y, int16_t(x + 15), int16_t(y + 9), i * j == 0 ? 14 : 1);
            box(int16_t(x + 16), y, int16_t(x + 16), int16_t(y + 10), 27);
            box(x, int16_t(y + 10), int16_t(x + 16), int16_t(y + 10), 27);
            std::string label;
            if (i == 0 && j > 0)
                label = ltoh(j);
            else if (j == 0 && i > 0)
                label = ltoh(i);
            else if (i > 0 && j > 0)
                label = ltoh(i * j);
            setkoord(int16_t(x + 14 - lenstr(label)), int16_t(y + 1));
            gprintf(label);
        }
    getkey();
}
