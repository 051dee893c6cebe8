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

namespace {
// Draws the glyphs at the text cursor and moves it on: a CR, or a glyph
// past the right edge, to the start of the next line.
void drawtext(const std::string& t)
{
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
}  // namespace

namespace {
// The line of text that ends at the text cursor, and where it begins: a
// text drawn where the last one ended (a name drawn letter by letter, what
// is typed after its prompt) is reported as the whole line.
std::string line;
int16_t linex = 0, liney = 0, endx = -1, endy = -1;
}  // namespace

// The loader has checked that every glyph lies inside its sheet and every
// pixel value is 0 to 10, so drawing needs no further guard than a loaded
// active slot. Each line of the text (up to a CR) is reported to the
// platform as the screen's text, where it begins.
void gprintf(const std::string& t)
{
    if (activefont >= maxfont || fontsize[activefont] == 0)
        return;
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find('\r', at);
        end = end == std::string::npos ? t.size() : end;
        if (posonx != endx || posony != endy) {
            line.clear();
            linex = posonx;
            liney = posony;
        }
        line += t.substr(at, end - at);
        pf_screentext(linex, liney, line.c_str());
        drawtext(t.substr(at, end == t.size() ? end - at : end + 1 - at));
        endx = end == t.size() ? posonx : -1;
        endy = posony;
        at = end + 1;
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
