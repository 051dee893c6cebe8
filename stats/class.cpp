// zindrako class: the players of a class folder side by side, what each
// misses, and the ranking of a day's challenge; for the terminal and as CSV.
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <map>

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

void gatherpupil(std::map<std::string, pupil>& by, const jline& l)
{
    pupil& p = by[l.player];
    p.name = l.player;
    p.playing.keep = false;
    gather(p.playing, l);
    p.answers++;
    p.right += l.right;
    tallykind(p.kinds, l);
    if (!l.right) {
        missed& m = p.misses[{l.question, l.answer}];
        m.question = l.question;
        m.answer = l.answer;
        m.times++;
        if (m.last.empty() || utcseconds(l.time) >= utcseconds(m.last))
            m.last = l.time;
    }
    if (utcseconds(l.time) >= (p.last.empty() ? INT64_MIN : utcseconds(p.last)))
        p.last = l.time;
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
    std::vector<missed> out;
    for (const auto& [key, m] : p.misses)
        out.push_back(m);
    std::stable_sort(out.begin(), out.end(), [](const missed& a, const missed& b) {
        return a.times != b.times ? a.times > b.times : utcseconds(a.last) > utcseconds(b.last);
    });
    if (out.size() > most)
        out.resize(most);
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

std::vector<ranked> ranking(const std::vector<game>& games, const std::string& date)
{
    std::map<std::string, ranked> first;
    std::map<std::string, int64_t> when;
    for (const game& g : games) {
        if (g.mode != "challenge" || !g.finished || g.start.substr(0, 10) != date)
            continue;
        if (when.count(g.player) && when[g.player] <= g.when)
            continue;
        ranked r;
        r.player = g.player;
        r.score = g.score;
        r.start = g.start;
        r.right = g.right;
        r.ticks = g.ticks;
        first[g.player] = r;
        when[g.player] = g.when;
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
            if (g.mode == "challenge")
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
