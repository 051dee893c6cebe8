// The drill's pool, read from the journal: the problems whose latest
// attempt was wrong or slow.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/game/numtext.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// A whole number as the problem line writes it: decimal with an optional
// minus sign, or hexadecimal capitals.
bool whole(const std::string& s, bool hex, int32_t& v)
{
    if (hex) {
        if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return false;
        v = hextotall(s);
        return true;
    }
    return jnumber(s, v);
}

bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A root as rtos writes it: digits with at most one point.
bool root(const std::string& s, double& r)
{
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos || s.find('.') != s.rfind('.'))
        return false;
    r = pf_texttoreal(s.c_str());
    return true;
}

// "A op B" into its two numbers.
bool operands(const std::string& q, char op, bool hex, int32_t& a, int32_t& b)
{
    const std::string mid = std::string(" ") + op + " ";
    const size_t at = q.find(mid);
    return at != std::string::npos && whole(q.substr(0, at), hex, a) && whole(q.substr(at + 3), hex, b);
}

// "Ax + B" into its coefficient and constant.
bool side(const std::string& s, int32_t& a, int32_t& b)
{
    const size_t at = s.find("x + ");
    return at != std::string::npos && whole(s.substr(0, at), false, a) && whole(s.substr(at + 4), false, b);
}

}  // namespace

bool readproblem(const jline& l, int16_t heks, given& g)
{
    g = given();
    g.kind = int16_t(l.kind);
    g.heks = heks;
    g.diff = int16_t(l.difficulty < 0 ? 0 : l.difficulty > 32767 ? 32767 : l.difficulty);
    const bool hex = heks == 1;
    int64_t r = 0;
    switch (l.kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        if (!operands(l.question, regnestr[l.kind], hex, g.p1, g.p2))
            return false;
        if (l.kind == 0)
            r = int64_t(g.p1) + g.p2;
        else if (l.kind == 1)
            r = int64_t(g.p1) - g.p2;
        else if (l.kind == 2)
            r = int64_t(g.p1) * g.p2;
        else if (g.p2 == 0 || g.p1 % g.p2 != 0)
            return false;
        else
            r = int64_t(g.p1) / g.p2;
        break;
    case 4: {
        if (hex)
            return false;
        const size_t eq = l.question.find(" = ");
        if (eq == std::string::npos || !side(l.question.substr(0, eq), g.p1, g.p2) ||
            !side(l.question.substr(eq + 3), g.p4, g.p5) || g.p1 == g.p4)
            return false;
        const int64_t up = int64_t(g.p5) - g.p2, down = int64_t(g.p1) - g.p4;
        if (up % down != 0)
            return false;
        r = up / down;
        break;
    }
    case 5: {
        const size_t semi = l.answer.find(';');
        if (hex || semi == std::string::npos || !root(l.answer.substr(0, semi), g.t1) ||
            !root(l.answer.substr(semi + 1), g.t2))
            return false;
        break;
    }
    default: return false;
    }
    if (!fits(r))
        return false;
    g.p3 = int32_t(r);
    // The numbers must give back the line exactly as the game wrote it.
    putproblem(g);
    return questiontext() == l.question && rightanswer() == l.answer;
}

void poolline(poolgathering& p, const jline& l)
{
    const size_t i = p.lines++;
    // The challenge asks the easy level's problems; a game at another pace
    // asks those of its mode.
    std::string mode;
    modepace(l.mode, &mode);
    const gamemode* game = challengeword(mode) ? &gamemodes[0] : menugame(mode);
    if (!game && mode != drillmode)
        return;
    const std::string name = std::to_string(l.kind) + "\n" + l.question + "\n" + l.answer;
    auto it = p.byname.find(name);
    if (it == p.byname.end()) {
        // Only a game tells how a problem is to be typed (decimal or
        // hexadecimal); a drill asks nothing a game did not.
        given g;
        if (!game || !readproblem(l, game->heks, g))
            return;
        it = p.byname.emplace(name, p.problems.size()).first;
        p.problems.push_back({g, i, false});
    }
    poolgathering::seen& s = p.problems[it->second];
    s.last = i;
    s.open = l.right == 0 || l.ticks > drillslow;
}

std::vector<given> pooled(const poolgathering& p)
{
    std::vector<const poolgathering::seen*> open;
    for (const poolgathering::seen& s : p.problems)
        if (s.open)
            open.push_back(&s);
    std::stable_sort(open.begin(), open.end(),
                     [](const poolgathering::seen* x, const poolgathering::seen* y) { return x->last < y->last; });
    std::vector<given> out;
    for (const poolgathering::seen* s : open)
        out.push_back(s->g);
    return out;
}

std::vector<given> drillpool(const jbook& b)
{
    poolgathering p;
    for (const jline& l : b.lines)
        poolline(p, l);
    return pooled(p);
}
