// zindrako class: the players of a class folder side by side, what each
// misses, and the ranking of a day's challenge; for the terminal and as CSV.
#include "stats/stats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace {
// An answer count of 0 gives "-", which also keeps the division from ever meeting a zero.
// Otherwise the share is rounded to a whole percent: 2 right of 3 is 66.67 and shows as "67%".
std::string share(int32_t right, int32_t answers)
{
    return answers ? std::to_string(std::llround(100.0 * right / answers)) + "%" : "-";
}

// The tables of the report, each with its title; the text and the CSV
// show the same.
struct titled {
    std::string title;
    // The first row is the headings, so a table without data still has one row; classtext relies
    // on this when it tests for more than one.
    std::vector<tablerow> rows;
    // One letter a column, l for left and r for right, so its length must follow the headings.
    std::string align;
};

std::vector<titled> tablesof(const classbook& book)
{
    const std::vector<pupil>& pupils = book.pupils;
    const std::string& date = book.date;
    titled all{"Class", {{{"Player", "games", "finished", "answers", "right", "median s", "last played"}}}, "lrrrrrl"};
    titled modes{"Games", {{{"Player", "game", "played", "finished", "best", "last 10", "trend"}}}, "llrrrrr"};
    titled kinds{"Problems", {{{"Player", "kind", "answers", "right", "median s"}}}, "llrrr"};
    titled miss{"Missed most often", {{{"Player", "problem", "answer", "times", "last missed"}}}, "lllrl"};
    for (const pupil& p : pupils) {
        int32_t finished = 0;
        for (const playedgame& g : p.games)
            finished += g.finished;
        all.rows.push_back(
            {{whoshown(p.name), std::to_string(p.games.size()), std::to_string(finished), std::to_string(p.answers),
              share(p.right, p.answers), inseconds(medianticks(p)), minute(p.last)}});
        // A figure that the games played so far cannot give shows as "-", so that it is not taken
        // for a zero.
        for (const modefigures& f : bymode(p.games))
            modes.rows.push_back({{whoshown(p.name), modename(f.mode), std::to_string(f.games),
                                   std::to_string(f.finished), f.hasbest ? std::to_string(f.best) : "-",
                                   f.haslast ? decimal(f.last10) : "-", f.hastrend ? signeddecimal(f.trend) : "-"}});
        for (const kindfigures& f : bykind(p.kinds))
            kinds.rows.push_back({{whoshown(p.name), kindnames[f.kind], std::to_string(f.answers),
                                   share(f.right, f.answers), inseconds(f.ticks)}});
        for (const missed& m : mostmissed(p))
            miss.rows.push_back({{whoshown(p.name), m.question, m.answer, std::to_string(m.times), minute(m.last)}});
    }
    titled day{"Challenge of " + date + (book.classword.empty() ? "" : ", class " + book.classword),
               {{{"Place", "player", "score", "right", "seconds"}}},
               "rlrrr"};
    // Places are counted along the order ranking gives, so two players equal in score and time
    // still get different places.
    int place = 0;
    for (const ranked& r : ranking(book.games, date, book.classword, book.trusted))
        day.rows.push_back({{std::to_string(++place), whoshown(r.player), std::to_string(r.score),
                             std::to_string(r.right), inseconds(double(r.ticks))}});
    titled best{"Score tables, the best " + std::to_string(classbest) + " of each",
                {{{"Table", "place", "name", "score", "date"}}},
                "lrlrl"};
    for (const scoreentry& e : book.scores)
        if (e.place <= classbest)
            best.rows.push_back(
                {{tablename(e.table), std::to_string(e.place), e.name, std::to_string(e.score), e.date}});
    // The order here is the order of the report. The score tables are left out altogether when no
    // score file was given, rather than shown as empty.
    std::vector<titled> out = {all, modes, kinds, miss, day};
    if (book.scored)
        out.push_back(best);
    return out;
}
}  // namespace

std::string whoshown(const std::string& name) { return name.empty() ? "(no name)" : name; }

// Cuts by position: "2031-04-05T09:30:12" gives "2031-04-05 09:30". The text must have at least 11
// characters, since substr throws when it starts past the end.
std::string minute(const std::string& iso) { return iso.substr(0, 10) + " " + iso.substr(11, 5); }

namespace {
// The question and answer of an entry.
std::pair<std::string_view, std::string_view> textsof(const missbook& b, const missbook::entry& e)
{
    // Each entry's texts lie together as a length byte, the question, a length byte, the answer.
    // For "7x8" and "56" the bytes are 3, 7x8, 2, 56: the second length is at q[4] and the answer
    // starts at q + 5. The views point into b.texts and hold only until it grows.
    const char* q = b.texts.data() + e.at;
    const size_t ql = static_cast<unsigned char>(q[0]), al = static_cast<unsigned char>(q[ql + 1]);
    return {std::string_view(q + 1, ql), std::string_view(q + ql + 2, al)};
}

uint64_t misshash(std::string_view q, std::string_view a)
{
    // Multiplying one hash before the XOR makes the order of the two texts count; a bare XOR would
    // give 0 whenever question and answer are equal.
    const std::hash<std::string_view> h;
    return h(q) * 0x9E3779B97F4A7C15u ^ h(a);
}

size_t missslot(const missbook& b, std::string_view q, std::string_view a)
{
    // The slot count is a power of two (16, then doubled), so the mask replaces a remainder. A
    // slot holds an entry's index plus 1, and 0 means free. The search steps to the next slot,
    // round the end if need be, and stops at the pair or at a free slot; it ends because missone
    // never leaves the table full.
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
        // Lines need not come in order of time: the date moves only forward, and of equal times
        // the line read later wins.
        if (utcseconds(l.time) >= utcseconds(e.last))
            e.last = packtime(l.time);
        return;
    }
    // The offset is taken before the texts are appended, so it points at the question's length
    // byte; pushing the entry after them would make it point past them.
    b.entries.push_back({uint32_t(b.texts.size()), 1, packtime(l.time)});
    b.texts += char(q.size());
    b.texts += q;
    b.texts += char(a.size());
    b.texts += a;
    b.slots[slot] = uint32_t(b.entries.size());
    // With 16 slots the twelfth entry brings 48 >= 48 and the table doubles to 32. Every entry is
    // then placed anew, since its slot depends on the mask.
    if (b.entries.size() * 4 >= b.slots.size() * 3) {  // three quarters taken
        std::vector<uint32_t> slots(b.slots.size() * 2, 0);
        b.slots.swap(slots);
        for (uint32_t k = 0; k < b.entries.size(); k++) {
            const auto [eq, ea] = textsof(b, b.entries[k]);
            b.slots[missslot(b, eq, ea)] = k + 1;
        }
    }
}

namespace {
// The player is part of the hash, so one pair of sets serves the whole class and the same problem
// missed by two players is not taken for a repeat.
uint64_t problemhash(const jline& l)
{
    const std::hash<std::string> h;
    return (h(l.player) * 0x9E3779B97F4A7C15u ^ h(l.question)) * 0x9E3779B97F4A7C15u ^ h(l.answer);
}

// The two bits of a problem in a set.
bool bitsof(const std::vector<uint64_t>& set, uint64_t h, bool mark, std::vector<uint64_t>* into)
{
    // The set's size must be a power of two for this mask, as misspassfor makes it.
    const uint64_t mask = set.size() * 64 - 1;
    bool all = true;
    // The step to the second bit comes from the upper half of the hash and is made odd, so the two
    // bits always differ. The result therefore tells how the bits stood before this call, even
    // when `into` is the set being tested.
    for (uint64_t k = 0, at = h; k < 2; k++, at += (h >> 32) | 1) {
        const uint64_t bit = at & mask;
        const size_t word = size_t(bit / 64);
        all = all && (set[word] >> (bit % 64) & 1);
        if (mark)
            (*into)[word] |= uint64_t(1) << (bit % 64);
    }
    return all;
}

// Of missed problems, which the report shows first: the most often
// missed; of equal counts the last missed; then by question and answer.
struct rankedmiss {
    int32_t times;
    int64_t when;
    std::string_view question, answer;
    uint64_t time;
};
// A strict order, as std::upper_bound needs it; recountmiss and mostmissed must both use it, or
// the single misses kept would not be the ones the report wants.
bool before(const rankedmiss& x, const rankedmiss& y)
{
    if (x.times != y.times)
        return x.times > y.times;
    if (x.when != y.when)
        return x.when > y.when;
    return std::make_pair(x.question, x.answer) < std::make_pair(y.question, y.answer);
}
}  // namespace

misspass misspassfor(int64_t journalbytes)
{
    // Some 2 bits a line of the journal (of about 100 bytes) in each set,
    // 10 a miss where a fifth of the answers are wrong: about one problem
    // in a hundred missed once seems missed again, and is counted.
    size_t words = 1024;
    // A set grows until its words times 3200 reach the journal's bytes: for 10,000,000 bytes, 2048
    // words cover 6,553,600 and 4096 cover 13,107,200, so it takes 4096. The limit of 4,194,304
    // words is 32 MiB a set.
    while (words < (size_t(1) << 22) && int64_t(words) * 64 * 50 < journalbytes)
        words *= 2;
    misspass m;
    m.seen.assign(words, 0);
    m.again.assign(words, 0);
    return m;
}

void markmiss(misspass& m, const jline& l, int64_t at)
{
    const uint64_t h = problemhash(l);
    // The first miss of a problem marks `seen`, and a later one finds it there and marks `again`.
    // Two problems may share bits, so a single miss can end up in `again`, but a repeated one is
    // never left out.
    if (bitsof(m.seen, h, false, nullptr))
        bitsof(m.again, h, true, &m.again);
    else
        bitsof(m.seen, h, true, &m.seen);
    // The place is kept as its distance from the previous miss, seven bits a byte, lowest first,
    // with the high bit set while more follow. A distance of 300 becomes the bytes 172 and 2, and
    // small distances take one byte.
    for (uint64_t d = uint64_t(at - m.last);; d >>= 7) {
        if (d < 128) {
            m.where += char(d);
            break;
        }
        m.where += char(0x80 | (d & 127));
    }
    m.last = at;
}

bool missedagain(const misspass& m, const jline& l) { return bitsof(m.again, problemhash(l), false, nullptr); }

// Undoes markmiss's coding one place a call: 172 and 2 give 44 + 2 * 128 = 300, added to `place`.
// The caller keeps `from` and `place` between calls, as each distance counts from the place
// before; -1 means no more.
int64_t nextplace(const misspass& m, size_t& from, int64_t& place)
{
    if (from >= m.where.size())
        return -1;
    uint64_t d = 0;
    for (int shift = 0; from < m.where.size(); shift += 7) {
        const unsigned char c = static_cast<unsigned char>(m.where[from++]);
        d |= uint64_t(c & 127) << shift;
        if (c < 128)
            break;
    }
    place += int64_t(d);
    return place;
}

// Adds one journal line to its player's figures. With a pass, a miss is only marked with its place
// `at`, and recountmiss must be given those lines afterwards; without one it is counted in the
// book at once and `at` is not used.
void gatherpupil(std::map<std::string, pupil>& by, const jline& l, misspass* pass, int64_t at)
{
    pupil& p = by[l.player];
    if (p.name != l.player)
        p.name = l.player;
    gather(p.playing, l);
    p.answers++;
    p.right += l.right;
    tallykind(p.kinds, l);
    const int64_t when = utcseconds(l.time);
    if (!l.right && pass)
        markmiss(*pass, l, at);
    else if (!l.right)
        missone(p.misses, l);
    if (when >= p.lastutc) {
        p.last = l.time;
        p.lastutc = when;
    }
}

void recountmiss(std::map<std::string, pupil>& by, const misspass& pass, const jline& l)
{
    // Of a journal changed between the passes, only the players read in
    // the first.
    const auto it = by.find(l.player);
    if (l.right || it == by.end())
        return;
    pupil& p = it->second;
    // The sets must be complete by now, so this belongs after the whole first reading. A single
    // miss wrongly taken for a repeated one does no harm to the figures: missone counts the lines
    // themselves, and it comes out as 1.
    if (missedagain(pass, l)) {
        missone(p.misses, l);
        return;
    }
    missedonce o{utcseconds(l.time), packtime(l.time), l.question, l.answer};
    auto rank = [](const missedonce& x) { return rankedmiss{1, x.when, x.question, x.answer, x.time}; };
    auto at = std::upper_bound(p.onces.begin(), p.onces.end(), o,
                               [&rank](const missedonce& x, const missedonce& y) { return before(rank(x), rank(y)); });
    // The list is sorted and holds at most classmissed single misses, so one that would come after
    // them all is dropped. This bounds the memory of a player with many different misses.
    if (at - p.onces.begin() >= std::ptrdiff_t(classmissed))
        return;
    p.onces.insert(at, std::move(o));
    if (p.onces.size() > classmissed)
        p.onces.pop_back();
}

// Moves the pupils out in the order of their names and leaves the map empty, so nothing more can
// be gathered into them.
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
    const missbook& b = p.misses;
    std::vector<rankedmiss> top;
    auto consider = [&top, most](const rankedmiss& r) {
        // Once `top` is full, a miss must come before its last one to enter. The test for 0 comes
        // first because back() of an empty list is undefined.
        if (top.size() == most && (most == 0 || !before(r, top.back())))
            return;
        top.insert(std::upper_bound(top.begin(), top.end(), r, before), r);
        if (top.size() > most)
            top.pop_back();
    };
    for (const missbook::entry& e : b.entries) {
        const auto [q, a] = textsof(b, e);
        consider({e.times, utcseconds(e.last), q, a, e.last});
    }
    // A problem missed once may be here instead of in the book; both go through the same order, so
    // the result does not depend on where it was kept.
    for (const missedonce& o : p.onces)
        consider({1, o.when, o.question, o.answer, o.time});
    std::vector<missed> out;
    // The ranked texts are views into the pupil, so the result gets copies that outlive it.
    for (const rankedmiss& r : top)
        out.push_back({std::string(r.question), std::string(r.answer), r.times, unpacktime(r.time)});
    return out;
}

double medianticks(const pupil& p)
{
    // took[t] counts the answers that took t ticks. The counts of the six kinds are added up
    // first, because the median of all answers cannot be had from the medians of the kinds.
    int32_t took[answerticks + 1] = {}, timed = 0;
    for (int32_t k = 0; k < 6; k++) {
        timed += p.kinds.timed[k];
        for (size_t t = 0; t < p.kinds.took[k].size(); t++)
            took[t] += p.kinds.took[k][t];
    }
    return tickmedian(took, timed);
}

std::vector<ranked> ranking(const gamelist& games, const std::string& date, const std::string& word,
                            const trust& trusted)
{
    std::map<std::string, ranked> first;
    std::map<std::string, const playedgame*> firstgame;
    std::map<std::string, int64_t> when;
    for (const playedgame& g : games) {
        std::string played;
        if (!challengeword(modeof(g), &played) || played != word || !g.finished || startof(g).substr(0, 10) != date)
            continue;
        const std::string& player = playerof(g);
        // Only a player's earliest finished game of the day's challenge counts, however well a
        // later one went; of equal times the first in the list stays.
        if (when.count(player) && when[player] <= whenof(g))
            continue;
        ranked r;
        r.player = player;
        r.score = g.score;
        r.start = startof(g);
        r.right = g.right;
        r.ticks = g.ticks;
        first[player] = r;
        firstgame[player] = &g;
        when[player] = whenof(g);
    }
    std::vector<ranked> out;
    // Trust is asked after the earliest game is chosen, so a player whose first game is not
    // trusted drops out and is not ranked by a later one. Without a trust function every game
    // counts.
    for (auto& [name, r] : first)
        if (!trusted || trusted(*firstgame[name]))
            out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const ranked& a, const ranked& b) {
        // The higher score first, then the shorter time: 900 in 1200 ticks stands before 900 in
        // 1500. Full ties stay in the order of names, which the stable sort keeps from the map.
        return a.score != b.score ? a.score > b.score : a.ticks < b.ticks;
    });
    return out;
}

namespace {
// The book of the players in c.pupils.
void fillbook(classbook& c, const std::string& date, const std::string& word, const std::vector<uint8_t>* image)
{
    for (const pupil& p : c.pupils)
        for (const playedgame& g : p.games)
            if (challengeword(modeof(g)) && startof(g).compare(0, 10, date) == 0)
                c.games.push_back(g);
    c.date = date;
    c.classword = word;
    // Tells a score file without entries from none given; tablesof shows the score tables only for
    // the first.
    c.scored = image != nullptr;
    if (image)
        c.scores = entriesof(*image);
}
}  // namespace

classbook classof(std::map<std::string, pupil>& by, const std::string& date, const std::string& word,
                  const std::vector<uint8_t>* image)
{
    classbook c;
    c.pupils = pupilsof(by);
    fillbook(c, date, word, image);
    return c;
}

void classsofar(std::map<std::string, pupil>& by, const std::string& date, const std::string& word,
                const std::vector<uint8_t>* image, const std::function<void(classbook&)>& use)
{
    // Each player is lent to the book whole, with the games gathered until
    // now ended and ordered in a copy of them, and given back however the
    // book's use ends.
    struct giveback {
        std::map<std::string, pupil>& by;
        std::vector<pupil>& lent;
        ~giveback()
        {
            for (pupil& p : lent) {
                // Swapping with an empty list frees the memory of the games, which are made afresh
                // for each book.
                gamelist().swap(p.games);
                by[p.name] = std::move(p);
            }
        }
    };
    classbook c;
    // Declared after the book, so it is destroyed before it, while c.pupils still exists; this
    // also holds when `use` throws.
    const giveback back{by, c.pupils};
    c.pupils.reserve(by.size());
    for (auto& [name, p] : by) {
        // Only the games in `out` are copied and ended. The player's own `playing` stays open, so
        // that lines read later can continue its games.
        gathering sofar;
        sofar.out = p.playing.out;
        // The map keeps its keys but its pupils are hollow until they are given back by name.
        // `use` must therefore not read the map, nor rename or remove pupils in the book.
        c.pupils.push_back(std::move(p));
        c.pupils.back().games = gathered(sofar);
    }
    fillbook(c, date, word, image);
    use(c);
}

std::string classtext(const classbook& c)
{
    std::string out;
    for (const titled& t : tablesof(c)) {
        out += (out.empty() ? "" : "\n") + t.title + "\n";
        out += t.rows.size() > 1 ? columned(t.rows, t.align) : "(none)\n";
    }
    return out;
}

std::string classcsv(const classbook& c)
{
    std::string out;
    // Unlike the text, a table without data keeps its row of headings here.
    for (const titled& t : tablesof(c))
        out += (out.empty() ? "" : "\r\n") + csvcell(t.title) + "\r\n" + csvtable(t.rows);
    return out;
}
