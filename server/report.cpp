// The teacher's report: the class report of `zindrako class` (the same
// gathering, by the same procedures), with each pupil's multiplication and
// division facts up to 12 x 12, as JSON for the teacher's page and as the
// report's own HTML page for a download. Times go in seconds to a tenth.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hsclayout.h"
#include "quorvel/journal/journal.h"
#include "server/serve.h"
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Ticks as seconds to a tenth.
double seconds(double ticks) { return std::round(ticks * pf_tickseconds * 10.0) / 10.0; }

struct fact {
    int32_t answers = 0, right = 0;
    std::vector<int32_t> ticks;
};
// By pupil, then by the fact: '*' a b for a x b, '/' b a for (a x b) / b.
using facts = std::map<std::string, std::map<std::tuple<char, int, int>, fact>>;

// The numbers of a problem "a * b" or "c / b" of whole numbers.
bool factof(const jline& l, char& op, int& a, int& b)
{
    if (l.kind != 2 && l.kind != 3)
        return false;
    const size_t sp = l.question.find(' ');
    if (sp == std::string::npos || sp + 3 > l.question.size() || l.question[sp + 2] != ' ')
        return false;
    int64_t x, y;
    std::string right = l.question.substr(sp + 3);
    right = right.substr(0, right.find(' '));
    if (!pf_wholenumber(l.question.substr(0, sp), 0, 144, &x) || !pf_wholenumber(right, 1, 12, &y))
        return false;
    op = l.question[sp + 1];
    if (op == '*' && x >= 1 && x <= 12) {
        a = int(x);
        b = int(y);
        return true;
    }
    if (op == '/' && x % y == 0 && x / y >= 1 && x / y <= 12) {
        a = int(y);
        b = int(x / y);
        return true;
    }
    return false;
}

std::string today()
{
    int16_t y;
    uint8_t m, d;
    pf_localtoday(&y, &m, &d);
    return isotime(y, m, d, 0, 0, 0, 0).substr(0, 10);
}

bool scoreimage(std::vector<uint8_t>& image)
{
    const int f = pf_open("QUORVEL.HSC", pf_read);
    if (f < 0)
        return false;
    image.assign(hsc_size, 0);
    const bool whole = pf_readblock(f, image.data(), hsc_size) == hsc_size;
    pf_close(f);
    return whole;
}

classbook gatherclass(facts* seen)
{
    std::map<std::string, pupil> by;
    jbook counts;
    jeach(journalname, counts, [&by, seen](jline& l) {
        gatherpupil(by, l);
        char op;
        int a, b;
        if (seen && factof(l, op, a, b)) {
            fact& f = (*seen)[l.player][{op, a, b}];
            f.answers++;
            f.right += l.right;
            f.ticks.push_back(l.ticks);
        }
    });
    std::vector<uint8_t> image;
    const bool scored = scoreimage(image);
    classbook c = classof(by, today(), readclassday().classword, scored ? &image : nullptr);
    c.trusted = trustedchallenge;  // a challenge ranks once its replay has given its answers
    return c;
}

double mediantime(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

std::string reportjson()
{
    facts seen;
    const classbook c = gatherclass(&seen);
    nlohmann::json j;
    j["date"] = c.date;
    j["pupils"] = nlohmann::json::array();
    for (const pupil& p : c.pupils) {
        int32_t finished = 0;
        for (const playedgame& g : p.games)
            finished += g.finished;
        nlohmann::json q = {{"name", whoshown(p.name)},
                            {"games", p.games.size()},
                            {"finished", finished},
                            {"answers", p.answers},
                            {"right", p.right},
                            {"seconds", seconds(medianticks(p))},
                            {"last", p.last}};
        q["kinds"] = nlohmann::json::array();
        for (const kindfigures& f : bykind(p.kinds))
            q["kinds"].push_back({{"kind", f.kind},
                                  {"name", kindnames[f.kind]},
                                  {"answers", f.answers},
                                  {"right", f.right},
                                  {"seconds", seconds(f.ticks)}});
        q["missed"] = nlohmann::json::array();
        for (const missed& m : mostmissed(p))
            q["missed"].push_back({{"question", m.question}, {"answer", m.answer}, {"times", m.times}});
        q["facts"] = nlohmann::json::array();
        for (const auto& [key, f] : seen[p.name])
            q["facts"].push_back({{"op", std::string(1, std::get<0>(key))},
                                  {"a", std::get<1>(key)},
                                  {"b", std::get<2>(key)},
                                  {"answers", f.answers},
                                  {"right", f.right},
                                  {"seconds", seconds(mediantime(f.ticks))}});
        j["pupils"].push_back(q);
    }
    j["ranking"] = nlohmann::json::array();
    j["classword"] = c.classword;
    for (const ranked& r : ranking(c.games, c.date, c.classword, c.trusted))
        j["ranking"].push_back({{"player", whoshown(r.player)},
                                {"score", r.score},
                                {"right", r.right},
                                {"seconds", seconds(double(r.ticks))}});
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string reportpage()
{
    const classbook c = gatherclass(nullptr);
    return classhtml(c, std::string(pf_fullpath(journalname)));
}
