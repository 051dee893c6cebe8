// Proportional bitmap text at the text cursor, with the active font slot.
#include "units/vga/vga.h"

int16_t posonx = 0, posony = 0;
uint8_t fontcol[10] = {};

void setfontcol(uint8_t a, uint8_t b)
{
    if (a < 10)
        fontcol[a] = b;
}

void setkoord(int16_t x, int16_t y)
{
    posonx = x;
    posony = y;
}

void cleanupvga()
{
    for (int i = 0; i < maxfont; i++)
        fontsize[i] = 0;
    posonx = 0;
    posony = 0;
}

uint8_t fpoint(uint16_t w) { return fontpoint[activefont][w]; }

uint8_t fdata(uint16_t w) { return fontdata[activefont][w]; }

// The loader has checked that every glyph lies inside its sheet and every
// pixel value is 0 to 10, so drawing needs no further guard than a loaded
// active slot.
void gprintf(const std::string& t)
{
    if (activefont >= maxfont || fontsize[activefont] == 0)
        return;
    const int16_t w = fontxsize[activefont];
    const uint8_t h = fdata(768);
    const int8_t s = int8_t(fdata(769));
    for (unsigned char ch : t) {
        const uint16_t c = ch;
        const uint8_t gx = fdata(uint16_t(3 * c)), gy = fdata(uint16_t(3 * c + 1)), gw = fdata(uint16_t(3 * c + 2));
        for (int dy = 0; dy < h; dy++)
            for (int dx = 0; dx < gw; dx++) {
                uint8_t v = fpoint(uint16_t((gx + dx) + (gy + dy) * w));
                if (v != 0)
                    plot(int16_t(posonx + dx), int16_t(posony + dy), fontcol[v - 1]);
            }
        if (posonx > 318 || c == 13) {
            posonx = 0;
            posony = int16_t(posony + h);
            if (posony > 199 - h)
                posony = 0;
        } else {
            posonx = int16_t(posonx + s + gw);
        }
    }
}

int16_t lenstr(const std::string& t)
{
    if (activefont >= maxfont || fontsize[activefont] == 0)
        return 0;
    const int8_t s = int8_t(fdata(769));
    int16_t len = 0;
    for (unsigned char ch : t)
        len = int16_t(len + s + fdata(uint16_t(3 * ch + 2)));
    return len;
}
