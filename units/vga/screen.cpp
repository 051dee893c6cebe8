#include "platform/platform.h"
#include "units/vga/vga.h"

// Mode 19 or 3. A display that cannot be opened ends the program with the
// cause on standard output; the tick source has not been started then.
void setgmode(uint8_t b)
{
    const char* why = pf_setmode(b);
    if (why) {
        pf_writeln(why);
        pf_exit(1);
    }
}

void plot(int16_t x, int16_t y, uint8_t c)
{
    if (x > 319 || y > 199 || x < 0 || y < 0)
        return;
    pf_screen()[y * 320 + x] = c;
}

void box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c)
{
    int16_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int16_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    // Only what lies on the screen is visited; the result is the same as
    // plotting every pixel and letting plot drop the rest.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > 319)
        right = 319;
    if (bottom > 199)
        bottom = 199;
    uint8_t* s = pf_screen();
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            s[y * 320 + x] = c;
}

void clr(uint8_t c)
{
    uint8_t* s = pf_screen();
    for (int i = 0; i < 64000; i++)
        s[i] = c;
    posonx = 0;
    posony = 0;
}
