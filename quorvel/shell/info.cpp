// The two screens that only show information: the instructions and the
// hexadecimal multiplication table. Each ends on any one key, which is
// dropped.
#include "quorvel/game/numtext.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

void instruct()
{
    clr(0);
    gprintf("ZINDRAKO\r\r");
    gprintf("Your task is simple: As fast as possible you must solve the mathematical\r");
    gprintf("problems given to you. The faster the more the score.\r\r");
    gprintf("Solve a problem in 0.5 seconds and you will get 858 points.\r");
    gprintf("1 second - 702 points\r");
    gprintf("1.5 seconds - 562 points\r");
    gprintf("2 seconds - 439 points\r");
    gprintf("3 seconds - 232 points\r");
    gprintf("4 seconds - 102 points\r");
    gprintf("5 seconds - 40 points\r");
    gprintf("10 seconds - 21 points\r\r");
    gprintf("USING A CALCULATOR IS STRICTLY PROHIBITED! And you would never be a\r");
    gprintf("great scorer on the easier levels anyway. This game is meant for\r");
    gprintf("training your skull.");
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
    gprintf("Hexadecimal multiplication table");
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
