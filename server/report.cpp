// The teacher's report: the class report of `zindrako class` (the same
// gathering, by the same procedures), with each pupil's multiplication and
// division facts up to 12 x 12, as JSON for the teacher's page and as the
// report's own HTML page for a download. Times go in seconds to a tenth.
// What the report is made of is kept from one request to the next: only
// the bytes appended to the journal since are read and folded in, and a
// journal that shrank or is another file is read again from its start.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hsclayout.h"
#include "quorvel/journal/journal.h"
#include "server/serve.h"
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fact's answers: how many, how many right, and how many took each
// number of ticks (the journal's reader holds them to 0 to answerticks),
// in the order of the ticks, so that a fact answered every day of a year
// costs no more than the ticks it was answered in.
struct fact {
    int32_t answers = 0, right = 0;
    std::vector<std::pair<int16_t, int32_t>> took;
};

void tookone(fact& f, int32_t ticks)
{
    const auto t = int16_t(ticks);
    auto at = std::lower_bound(f.took.begin(), f.took.end(), std::make_pair(t, INT32_MIN));
    if (at == f.took.end() || at->first != t)
        at = f.took.insert(at, {t, 0});
    at->second++;
}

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

// What the report holds of the journal read so far, under its own lock.
std::mutex keeping;
struct sofar {
    std::map<std::string, pupil> by;
    facts seen;
    jbook counts;
    jreader reader;
    bool known = false;  // a journal was there at the last reading: the file below
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t at = 0;    // bytes read
    std::string last;  // the last of them (up to 64), to tell the same file
};
sofar kept;

void fold(jline& l)
{
    gatherpupil(kept.by, l);
    char op;
    int a, b;
    if (factof(l, op, a, b)) {
        fact& f = kept.seen[l.player][{op, a, b}];
        f.answers++;
        f.right += l.right;
        tookone(f, l.ticks);
    }
}

void startover()
{
    kept = sofar();
    kept.reader = jreader{fold, &kept.counts, {}, {}};
}

// The journal's new bytes folded in: from the start again when it is
// missing, shorter than what was read, another file, or no longer holds
// the bytes last read where they were.
void catchup()
{
    const int f = pf_open(journalname, pf_read);
    struct stat st;
    if (f < 0 || fstat(f, &st) != 0) {
        if (f >= 0)
            pf_close(f);
        if (kept.known || !kept.reader.each)
            startover();
        return;
    }
    bool same = kept.known && st.st_dev == kept.dev && st.st_ino == kept.ino && st.st_size >= kept.at;
    if (same && !kept.last.empty()) {
        std::string was(kept.last.size(), '\0');
        same = pread(f, was.data(), was.size(), off_t(kept.at) - off_t(was.size())) == ssize_t(was.size()) &&
               was == kept.last;
    }
    if (!same) {
        startover();
        kept.known = true;
        kept.dev = st.st_dev;
        kept.ino = st.st_ino;
    }
    std::vector<char> buf(size_t(1) << 16);
    ssize_t n;
    while ((n = pread(f, buf.data(), buf.size(), off_t(kept.at))) > 0) {
        jfeed(kept.reader, buf.data(), size_t(n));
        kept.at += n;
        const size_t tail = std::min<size_t>(size_t(n), 64);
        kept.last.append(buf.data() + n - ssize_t(tail), tail);
        kept.last.erase(0, kept.last.size() > 64 ? kept.last.size() - 64 : 0);
    }
    pf_close(f);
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

// The median of a fact's answers' ticks: the middle one's, or the mean of
// the two middle ones.
double mediantime(const fact& f)
{
    auto nth = [&f](int32_t i) {
        for (const auto& [ticks, n] : f.took)
            if ((i -= n) < 0)
                return double(ticks);
        return 0.0;
    };
    const int32_t n = f.answers;
    return n == 0 ? 0 : n % 2 ? nth(n / 2) : (nth(n / 2 - 1) + nth(n / 2)) / 2.0;
}

}  // namespace

namespace {
std::string dumped(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The report as JSON: {"classword", "date", "pupils", "ranking"}, a pupil
// at a time, so that no more than one pupil's is held but as text.
std::string jsonof(const classbook& c)
{
    std::string out = "{\"classword\":" + dumped(c.classword) + ",\"date\":" + dumped(c.date) + ",\"pupils\":[";
    const std::map<std::tuple<char, int, int>, fact> none;
    for (const pupil& p : c.pupils) {
        int32_t finished = 0;
        for (const playedgame& g : p.games)
            finished += g.finished;
        nlohmann::json q = {{"name", whoshown(p.name)},
                            {"games", p.games.size()},
                            {"finished", finished},
                            {"answers", p.answers},
                            {"right", p.right},
                            {"seconds", tenths(medianticks(p))},
                            {"last", p.last}};
        q["kinds"] = nlohmann::json::array();
        for (const kindfigures& f : bykind(p.kinds))
            q["kinds"].push_back({{"kind", f.kind},
                                  {"name", kindnames[f.kind]},
                                  {"answers", f.answers},
                                  {"right", f.right},
                                  {"seconds", tenths(f.ticks)}});
        q["missed"] = nlohmann::json::array();
        for (const missed& m : mostmissed(p))
            q["missed"].push_back({{"question", m.question}, {"answer", m.answer}, {"times", m.times}});
        q["facts"] = nlohmann::json::array();
        const auto known = kept.seen.find(p.name);
        for (const auto& [key, f] : known == kept.seen.end() ? none : known->second)
            q["facts"].push_back({{"op", std::string(1, std::get<0>(key))},
                                  {"a", std::get<1>(key)},
                                  {"b", std::get<2>(key)},
                                  {"answers", f.answers},
                                  {"right", f.right},
                                  {"seconds", tenths(mediantime(f))}});
        out += (&p == c.pupils.data() ? "" : ",") + dumped(q);
    }
    nlohmann::json ranks = nlohmann::json::array();
    for (const ranked& r : ranking(c.games, c.date, c.classword, c.trusted))
        ranks.push_back({{"player", whoshown(r.player)},
                         {"score", r.score},
                         {"right", r.right},
                         {"seconds", tenths(double(r.ticks))}});
    return out + "],\"ranking\":" + dumped(ranks) + "}";
}
}  // namespace

double tenths(double ticks) { return std::round(ticks * pf_tickseconds * 10.0) / 10.0; }

std::string reportjson()
{
    std::lock_guard<std::mutex> hold(keeping);
    catchup();
    std::string json;
    classsofar(kept.by, today(), readclassday().classword, nullptr, [&json](classbook& c) {
        c.trusted = trustedchallenge;  // a challenge ranks once its replay has given its answers
        json = jsonof(c);
    });
    return json;
}

std::string reportpage()
{
    std::lock_guard<std::mutex> hold(keeping);
    catchup();
    std::vector<uint8_t> image;
    const bool scored = scoreimage(image);
    std::string page;
    classsofar(kept.by, today(), readclassday().classword, scored ? &image : nullptr, [&page](classbook& c) {
        c.trusted = trustedchallenge;
        page = classhtml(c, std::string(pf_fullpath(journalname)));
    });
    return page;
}
