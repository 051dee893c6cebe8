// The screen as text: what the vga unit draws and the game says, gathered
// between key waits for the backends to hand on.
#include "platform/common/internal.h"
#include "platform/platform.h"

namespace {
std::vector<pf_said> gathered;
// The last text drawn (said-only ones aside): one drawn again just where
// it stands is nothing new.
std::string lasttext;
int16_t lastx = -1, lasty = -1;

// The cursor of the line input, a full block after what is typed.
const unsigned char cursorblock = 219;

bool blank(unsigned char c) { return c == ' ' || c == 0 || c == 255; }

std::string utf8(const std::string& s)
{
    std::string out;
    for (unsigned char c : s)
        out += pf_utf8(c >= 32 && c < 127 ? c : pf_cp437[c]);
    return out;
}
}  // namespace

void pf_screentext(int16_t x, int16_t y, const char* text)
{
    std::string s = text ? text : "";
    size_t b = s.size();
    while (b > 0 && (blank(uint8_t(s[b - 1])) || (b == s.size() && uint8_t(s[b - 1]) == cursorblock)))
        b--;
    size_t a = 0;
    while (a < b && blank(uint8_t(s[a])))
        a++;
    s = s.substr(a, b - a);
    const bool said = x == -1 && y == -1;
    if (!said) {
        if (s == lasttext && x == lastx && y == lasty)
            return;
        lasttext = s;
        lastx = x;
        lasty = y;
        // What was gathered just before at the same place is drawn over.
        if (!gathered.empty() && gathered.back().x == x && gathered.back().y == y)
            gathered.pop_back();
    }
    if (!s.empty())
        gathered.push_back({utf8(s), x, y});
}

std::vector<pf_said> pf_takesaid()
{
    std::vector<pf_said> out;
    out.swap(gathered);
    return out;
}
