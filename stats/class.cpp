// zindrako class: the players of a class folder side by side, what each
// misses, and the ranking of a day's challenge; for the terminal and as CSV.
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace {
std::string share(int32_t right, int32_t answers)
{
    return answers ? std::to_string(std::llround(100.0 * right / answers)) + "%" : "-";
}

// The tables of the report, each with its title; the text and the CSV
// show the same.
struct titled {
    std::string title;
    std::vector<row> rows;
    std::string align;
};

std::vector<titled> tablesof(const classbook& book)
{
    const std::vector<pupil>& pupils = book.pupils;
    const std::string& date = book.date;
    titled all{
        "Class", {{{"Player", "games", "finished", "answers", "right", "median ticks", "last played"}}}, "lrrrrrl"};
    titled modes{"Games", {{{"Player", "game", "played", "finished", "best", "last 10", "trend"}}}, "llrrrrr"};
    titled kinds{"Problems", {{{"Player", "kind", "answers", "right", "median ticks"}}}, "llrrr"};
    titled miss{"Missed most often", {{{"Player", "problem", "answer", "times", "last missed"}}}, "lllrl"};
    for (const pupil& p : pupils) {
        int32_t finished = 0;
        for (const game& g : p.games)
            finished += g.finished;
        all.rows.push_back(
            {{whoshown(p.name), std::to_string(p.games.size()), std::to_string(finished), std::to_string(p.answers),
              share(p.right, p.answers), decimal(medianticks(p)), minute(p.last)}});
        for (const modefigures& f : bymode(p.games))
            modes.rows.push_back({{whoshown(p.name), modename(f.mode), std::to_string(f.games),
                                   std::to_string(f.finished), f.hasbest ? std::to_string(f.best) : "-",
                                   f.haslast ? decimal(f.last10) : "-", f.hastrend ? signeddecimal(f.trend) : "-"}});
        for (const kindfigures& f : bykind(p.kinds))
            kinds.rows.push_back({{whoshown(p.name), kindnames[f.kind], std::to_string(f.answers),
                                   share(f.right, f.answers), decimal(f.ticks)}});
        for (const missed& m : mostmissed(p))
            miss.rows.push_back({{whoshown(p.name), m.question, m.answer, std::to_string(m.times), minute(m.last)}});
    }
    titled day{"Challenge of " + date, {{{"Place", "player", "score", "right", "ticks"}}}, "rlrrr"};
    int place = 0;
    for (const ranked& r : ranking(book.games, date))
        day.rows.push_back({{std::to_string(++place), whoshown(r.player), std::to_string(r.score),
                             std::to_string(r.right), std::to_string(r.ticks)}});
    titled best{"Score tables, the best " + std::to_string(classbest) + " of each",
                {{{"Table", "place", "name", "score", "date"}}},
                "lrlrl"};
    for (const scoreentry& e : book.scores)
        if (e.place <= classbest)
            best.rows.push_back(
                {{tablename(e.table), std::to_string(e.place), e.name, std::to_string(e.score), e.date}});
    std::vector<titled> out = {all, modes, kinds, miss, day};
    if (book.scored)
        out.push_back(best);
    return out;
}
}  // namespace

std::string whoshown(const std::string& name) { return name.empty() ? "(no name)" : name; }

std::string minute(const std::string& iso) { return iso.substr(0, 10) + " " + iso.substr(11, 5); }

namespace {
// The question and answer of an entry.
std::pair<std::string_view, std::string_view> textsof(const missbook& b, const missbook::entry& e)
{
    const char* q = b.texts.data() + e.at;
    const size_t ql = static_cast<unsigned char>(q[0]), al = static_cast<unsigned char>(q[ql + 1]);
    return {std::string_view(q + 1, ql), std::string_view(q + ql + 2, al)};
}

uint64_t misshash(std::string_view q, std::string_view a)
{
    const std::hash<std::string_view> h;
    return h(q) * 0x9E3779B97F4A7C15u ^ h(a);
}

size_t missslot(const missbook& b, std::string_view q, std::string_view a)
{
    const size_t mask = b.slots.size() - 1;
    for (size_t i = misshash(q, a) & mask;; i = (i + 1) & mask)
        if (b.slots[i] == 0 || textsof(b, b.entries[b.slots[i] - 1]) == std::make_pair(q, a))
            return i;
}
}  // namespace

void missone(missbook& b, const jline& l)
{
    // A text as long as a byte tells; the journal's reader keeps them shorter.
    const std::string_view q(l.question.data(), std::min<size_t>(l.question.size(), 255));
    const std::string_view a(l.answer.data(), std::min<size_t>(l.answer.size(), 255));
    if (b.slots.empty())
        b.slots.assign(16, 0);
    const size_t slot = missslot(b, q, a);
    if (b.slots[slot]) {
        missbook::entry& e = b.entries[b.slots[slot] - 1];
        e.times++;
        if (utcseconds(l.time) >= utcseconds(e.last))
            e.last = packtime(l.time);
        return;
    }
    b.entries.push_back({uint32_t(b.texts.size()), 1, packtime(l.time)});
    b.texts += char(q.size());
    b.texts += q;
    b.texts += char(a.size());
    b.texts += a;
    b.slots[slot] = uint32_t(b.entries.size());
    if (b.entries.size() * 4 >= b.slots.size() * 3) {  // three quarters taken
        std::vector<uint32_t> slots(b.slots.size() * 2, 0);
        b.slots.swap(slots);
        for (uint32_t k = 0; k < b.entries.size(); k++) {
            const auto [eq, ea] = textsof(b, b.entries[k]);
            b.slots[missslot(b, eq, ea)] = k + 1;
        }
    }
}

void gatherpupil(std::map<std::string, pupil>& by, const jline& l)
{
    pupil& p = by[l.player];
    if (p.name != l.player)
        p.name = l.player;
    gather(p.playing, l);
    p.answers++;
    p.right += l.right;
    tallykind(p.kinds, l);
    const int64_t when = utcseconds(l.time);
    if (!l.right)
        missone(p.misses, l);
    if (when >= p.lastutc) {
        p.last = l.time;
        p.lastutc = when;
    }
}

std::vector<pupil> pupilsof(std::map<std::string, pupil>& by)
{
    std::vector<pupil> out;
    for (auto& [name, p] : by) {
        p.games = gathered(p.playing);
        out.push_back(std::move(p));
    }
    by.clear();
    return out;
}

std::vector<missed> mostmissed(const pupil& p, size_t most)
{
    // The most often missed first; of equal counts the last missed first,
    // then by question and answer.
    const missbook& b = p.misses;
    struct held {
        const missbook::entry* e;
        int64_t when;
    };
    auto before = [&b](const held& x, const held& y) {
        if (x.e->times != y.e->times)
            return x.e->times > y.e->times;
        if (x.when != y.when)
            return x.when > y.when;
        return textsof(b, *x.e) < textsof(b, *y.e);
    };
    std::vector<held> top;
    for (const missbook::entry& e : b.entries) {
        const held h{&e, utcseconds(e.last)};
        if (top.size() == most && (most == 0 || !before(h, top.back())))
            continue;
        top.insert(std::upper_bound(top.begin(), top.end(), h, before), h);
        if (top.size() > most)
            top.pop_back();
    }
    std::vector<missed> out;
    for (const held& h : top) {
        const auto [q, a] = textsof(b, *h.e);
        out.push_back({std::string(q), std::string(a), h.e->times, unpacktime(h.e->last)});
    }
    return out;
}

double medianticks(const pupil& p)
{
    int32_t took[301] = {}, timed = 0;
    for (int32_t k = 0; k < 6; k++) {
        timed += p.kinds.timed[k];
        for (int32_t t = 0; t <= 300; t++)
            took[t] += p.kinds.took[size_t(k * 301 + t)];
    }
    return tickmedian(took, timed);
}

std::vector<ranked> ranking(const gamelist& games, const std::string& date)
{
    std::map<std::string, ranked> first;
    std::map<std::string, int64_t> when;
    for (const game& g : games) {
        if (modeof(g) != "challenge" || !g.finished || startof(g).substr(0, 10) != date)
            continue;
        const std::string& player = playerof(g);
        if (when.count(player) && when[player] <= g.when)
            continue;
        ranked r;
        r.player = player;
        r.score = g.score;
        r.start = startof(g);
        r.right = g.right;
        r.ticks = g.ticks;
        first[player] = r;
        when[player] = g.when;
    }
    std::vector<ranked> out;
    for (auto& [name, r] : first)
        out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const ranked& a, const ranked& b) {
        return a.score != b.score ? a.score > b.score : a.ticks < b.ticks;
    });
    return out;
}

classbook classof(std::map<std::string, pupil>& by, const std::string& date, const std::vector<uint8_t>* image)
{
    classbook c;
    c.pupils = pupilsof(by);
    for (const pupil& p : c.pupils)
        for (const game& g : p.games)
            if (modeof(g) == "challenge")
                c.games.push_back(g);
    c.date = date;
    c.scored = image != nullptr;
    if (image)
        c.scores = entriesof(*image);
    return c;
}

std::string classtext(const classbook& c)
{
    std::string out;
    for (const titled& t : tablesof(c)) {
        out += (out.empty() ? "" : "\n") + t.title + "\n";
        out += t.rows.size() > 1 ? table(t.rows, t.align) : "(none)\n";
    }
    return out;
}

std::string classcsv(const classbook& c)
{
    std::string out;
    for (const titled& t : tablesof(c))
        out += (out.empty() ? "" : "\r\n") + csvcell(t.title) + "\r\n" + csvtable(t.rows);
    return out;
}
