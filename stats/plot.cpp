// The chart of scores over time: 320 x 200 in the VGA palette, the game's
// font and its greys, one colour for each mode.
#include "quorvel/game/game.h"
#include "stats/stats.h"
#include "units/vga/vga.h"

#include <algorithm>
#include <cstdlib>

namespace {
const int16_t left = 46, right = 314, top = 16, bottom = 158;
const uint8_t axis = 7, grid = 8;

// A menu game in its own colour, other ways of play in white.
uint8_t tint(const std::string& mode)
{
    const gamemode* m = menugame(mode);
    return m ? m->colour : 15;
}

void line(int x1, int y1, int x2, int y2, uint8_t c)
{
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(int16_t(x1), int16_t(y1), c);
        if (x1 == x2 && y1 == y2)
            return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void text(int x, int y, const std::string& s)
{
    setkoord(int16_t(x), int16_t(y));
    gprintf(s);
}
int ypos(const chartspan& c, int64_t s) { return bottom - int(std::max(s, int64_t(0)) * (bottom - top) / c.high); }

int xpos(const chartspan& c, int64_t t)
{
    if (c.last == c.first)
        return (left + right) / 2;
    return left + 3 + int((t - c.first) * (right - left - 6) / (c.last - c.first));
}

// The scale: lines at 0, half and the top, labelled on the left, the axes,
// and a date at each end of the time axis, the same one twice when every
// game was on one day, so that the chart always says when.
void drawscale(const chartspan& c)
{
    for (int64_t s : {int64_t(0), c.high / 2, c.high}) {
        const int y = ypos(c, s);
        for (int x = left; x <= right; x += 2)
            plot(int16_t(x), int16_t(y), grid);
        const std::string label = std::to_string(s);
        text(left - 4 - lenstr(label), y - 5, label);
    }
    box(left, top, left, bottom, axis);
    box(left, bottom, right, bottom, axis);
    text(left, bottom + 3, startof(*c.done.front()).substr(0, 10));
    const std::string d = startof(*c.done.back()).substr(0, 10);
    text(right - lenstr(d), bottom + 3, d);
}

// A mode: its games joined up, then each game a dot.
void drawmode(const chartspan& c, const std::string& mode)
{
    const uint8_t colour = tint(mode);
    int px = -1, py = -1;
    for (const playedgame* g : c.done) {
        if (modeof(*g) != mode)
            continue;
        const int x = xpos(c, whenof(*g)), y = ypos(c, g->score);
        if (px >= 0)
            line(px, py, x, y, colour);
        px = x, py = y;
    }
    for (const playedgame* g : c.done)
        if (modeof(*g) == mode) {
            const int x = xpos(c, whenof(*g)), y = ypos(c, g->score);
            box(int16_t(x - 1), int16_t(y - 1), int16_t(x + 1), int16_t(y + 1), colour);
        }
}

// The key: three to a row, the first six modes. A menu game by its key and
// short name, another way of play by its mode, cut to its place in the key.
void drawkey(const std::vector<std::string>& modes)
{
    for (size_t k = 0; k < modes.size() && k < 6; k++) {
        const int x = 8 + int(k % 3) * 104, y = 176 + int(k / 3) * 11;
        box(int16_t(x), int16_t(y + 2), int16_t(x + 6), int16_t(y + 8), tint(modes[k]));
        const gamemode* m = menugame(modes[k]);
        std::string name = m ? modes[k] + " " + m->brief : modes[k];
        while (name.size() > 1 && lenstr(name) > 92)
            name.pop_back();
        text(x + 10, y, name);
    }
}
}  // namespace

chartspan spanof(const gamelist& games)
{
    chartspan c;
    for (const playedgame& g : games)
        if (g.finished)
            c.done.push_back(&g);
    if (c.done.empty())
        return c;
    int32_t best = 0;
    c.first = c.last = whenof(*c.done.front());
    for (const playedgame* g : c.done) {
        best = std::max(best, g->score);
        c.first = std::min(c.first, whenof(*g));
        c.last = std::max(c.last, whenof(*g));
        if (std::find(c.modes.begin(), c.modes.end(), modeof(*g)) == c.modes.end())
            c.modes.push_back(modeof(*g));
    }
    std::sort(c.modes.begin(), c.modes.end());
    // In 64 bits: the best 32-bit score rounds up to 2.5e9, past int32_t.
    for (int64_t p = 1; c.high < best; p *= 10)
        for (int64_t m : {10, 20, 25, 50})
            if (c.high < best)
                c.high = m * p;
    return c;
}

void drawchart(const gamelist& games)
{
    clr(0);
    text(4, 1, "Scores over time");
    const chartspan c = spanof(games);
    if (c.done.empty()) {
        const std::string s = "No finished games yet";
        text(160 - lenstr(s) / 2, 90, s);
        return;
    }
    drawscale(c);
    for (const std::string& m : c.modes)
        drawmode(c, m);
    drawkey(c.modes);
}
