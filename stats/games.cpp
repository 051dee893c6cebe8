// Games out of the journal's lines, and the figures of each mode and each
// kind of problem.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/game/game.h"
#include "stats/stats.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {
// A number of a journal time, whose digits the reader has checked; 0 when
// there are none there.
int64_t num(const std::string& s, size_t at, size_t n)
{
    int64_t v = 0;
    // Text too short to hold the field also gives 0, so a time that ends before its offset is read
    // as having an offset of 0.
    if (at + n > s.size())
        return 0;
    for (size_t k = at; k < at + n; k++) {
        if (s[k] < '0' || s[k] > '9')
            return 0;
        v = v * 10 + (s[k] - '0');
    }
    return v;
}

// The days from 1970-01-01 to the date (proleptic Gregorian calendar).
int64_t daysfrom1970(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    return era * 146097 + doe - 719468;
}

// A menu game is over by its mode's rule (at any pace), the challenge after its 16
// problems, a lesson after its own number; of other ways of play (a drill,
// a lesson of a journal from before) every game counts.
bool over(const playedgame& g)
{
    int32_t count = 0;
    std::string mode;
    modepace(modeof(g), &mode);  // a game at another pace ends as at the game's own
    if (challengeword(mode))
        return g.lastproblem == challengecount;
    if (lessoncount(mode, count))
        return g.lastproblem == count;
    const gamemode* m = menugame(mode);
    if (!m)
        return true;
    // Judged from the last problem's number and the count of wrong answers.
    return gameover(*m, g.lastproblem, g.problems - g.right);
}
}  // namespace

int64_t utcseconds(const std::string& t)
{
    const int64_t local = daysfrom1970(num(t, 0, 4), num(t, 5, 2), num(t, 8, 2)) * 86400 + num(t, 11, 2) * 3600 +
                          num(t, 14, 2) * 60 + num(t, 17, 2);
    const int64_t offset = (num(t, 20, 2) * 60 + num(t, 23, 2)) * 60;
    // An offset ahead of UTC is taken off and one behind is added: 12:00:00+02:00 counts as
    // 10:00:00.
    return t.size() > 19 && t[19] == '-' ? local + offset : local - offset;
}

namespace {
// A game's place in the table of the games that may go on: found by its
// game, mode and player columns.
uint64_t keyhash(uint64_t begun, const std::string& mode, const std::string& player)
{
    const std::hash<std::string> h;
    return ((begun * 0x9E3779B97F4A7C15u) ^ h(mode)) * 0x9E3779B97F4A7C15u ^ h(player);
}

// Gives the slot that holds this game or, if there is none, the free slot where it belongs. A slot
// holds an index into g.out plus one, with 0 for free. The mask needs a power of two as the size,
// and the loop ends only because growopen keeps some slots free.
size_t slotof(const gathering& g, uint64_t begun, const std::string& mode, const std::string& player)
{
    const size_t mask = g.open.size() - 1;
    for (size_t i = keyhash(begun, mode, player) & mask;; i = (i + 1) & mask) {
        const uint32_t v = g.open[i];
        if (v == 0)
            return i;
        const playedgame& x = g.out[v - 1];
        if (x.begun == begun && modeof(x) == mode && playerof(x) == player)
            return i;
    }
}

// Twice the slots, once three quarters of them are taken.
void growopen(gathering& g)
{
    // With 16 slots, the twelfth one taken brings the growth to 32.
    if (g.opened * 4 < g.open.size() * 3)
        return;
    std::vector<uint32_t> old(g.open.size() * 2, 0);
    // The empty table goes in first, since slotof probes g.open; each game is then placed anew
    // because its slot depends on the table's size. The games in g.out stay where they are.
    old.swap(g.open);
    for (uint32_t v : old)
        if (v) {
            const playedgame& x = g.out[v - 1];
            g.open[slotof(g, x.begun, modeof(x), playerof(x))] = v;
        }
}

// The names, each once.
std::vector<std::string> names;
// An id is the name's index in names, so the two must grow together.
std::unordered_map<std::string, uint32_t> ids;
}  // namespace

// Packs the digits, in order, as one decimal number, doubled to leave the lowest bit for a minus
// offset. 2001-03-05T10:20:30+01:00 becomes 200103051020300100 * 2. The 18 digits of a full time
// fit in 64 bits even when doubled.
uint64_t packtime(const std::string& t)
{
    uint64_t v = 0;
    for (char c : t)
        if (c >= '0' && c <= '9')
            v = v * 10 + uint64_t(c - '0');
    return v * 2 + (t.size() > 19 && t[19] == '-');
}

std::string unpacktime(uint64_t packed)
{
    std::string t = "0000-00-00T00:00:00+00:00";
    t[19] = packed & 1 ? '-' : '+';
    uint64_t v = packed / 2;
    // Filled from the right, each 0 of the pattern taking the next lowest digit; the separators
    // are passed over.
    for (size_t k = t.size(); k-- > 0;)
        if (t[k] == '0') {
            t[k] = char('0' + v % 10);
            v /= 10;
        }
    return t;
}

int64_t utcseconds(uint64_t packed)
{
    int64_t v = int64_t(packed / 2);
    auto take = [&v](int64_t places) {
        int64_t p = 1;
        while (places-- > 0)
            p *= 10;
        const int64_t n = v % p;
        v /= p;
        return n;
    };
    // The fields come off the low end, so they must be taken in the reverse of their written
    // order.
    const int64_t om = take(2), oh = take(2), ss = take(2), mi = take(2), hh = take(2), d = take(2), m = take(2),
                  y = take(4);
    const int64_t local = daysfrom1970(y, m, d) * 86400 + hh * 3600 + mi * 60 + ss;
    const int64_t offset = (oh * 60 + om) * 60;
    return packed & 1 ? local + offset : local - offset;
}

uint32_t nameid(const std::string& text)
{
    // The id offered is the index the name will get if it is new; a known name keeps the id it
    // has.
    auto [it, added] = ids.try_emplace(text, uint32_t(names.size()));
    if (added)
        names.push_back(text);
    return it->second;
}

// The reference points into names, so it holds only until nameid adds another name.
const std::string& nameof(uint32_t id) { return names[id]; }

std::string startof(const playedgame& g) { return unpacktime(g.begun); }

// Games are ordered by this and not by begun, which holds local time: 12:00+02:00 is earlier than
// 11:00+00:00.
int64_t whenof(const playedgame& g) { return utcseconds(g.begun); }

// Adds one journal line to its game, or begins a game with it. Lines must come in the order
// played, since a game's score and last problem are taken from its latest line.
void gather(gathering& g, const jline& l)
{
    if (g.open.empty())
        g.open.assign(16, 0);
    const uint64_t begun = packtime(l.game);
    const size_t slot = slotof(g, begun, l.mode, l.player);
    size_t at = g.open[slot] - size_t(1);
    // Problem numbers must rise within a game. After problem 5, a line for problem 5 or lower with
    // the same start, mode and player begins another game; a gap in the numbers does not.
    if (g.open[slot] == 0 || g.out[at].lastproblem >= l.problem) {
        playedgame n;
        n.begun = begun;
        n.mode = nameid(l.mode);
        n.player = nameid(l.player);
        g.out.push_back(n);
        at = g.out.size() - 1;
        const int64_t when = utcseconds(begun);
        // Among games that began at the same moment, the one met last counts as the latest. The
        // lines kept belong to that game alone, so they are dropped when it changes.
        if (g.latest == SIZE_MAX || when >= g.latestwhen) {
            g.latestwhen = when;
            g.lastlines.clear();
            g.latest = at;
        }
        // Counted before the slot is written: a game that replaces another under the same key
        // takes no new slot.
        g.opened += g.open[slot] == 0;
        g.open[slot] = uint32_t(at + 1);
        growopen(g);
    }
    playedgame& x = g.out[at];
    x.problems++;
    x.right += l.right;
    // Stops at INT32_MAX; the test comes before the sum, which could overflow.
    x.ticks = x.ticks > INT32_MAX - l.ticks ? INT32_MAX : x.ticks + l.ticks;
    x.lastproblem = l.problem;
    x.score = l.score;
    if (g.lines && at == g.latest)
        g.lastlines.push_back(l);
}

// Ends the gathering: marks the finished games, puts them in order of time and hands them over.
// The table and the latest game are reset, while lastlines stays for the caller.
gamelist gathered(gathering& g)
{
    std::vector<uint32_t>().swap(g.open);  // given back before the sort takes its room
    g.opened = 0;
    g.latest = SIZE_MAX;
    for (playedgame& x : g.out)
        x.finished = over(x);
    const auto earlier = [](const playedgame& a, const playedgame& b) { return whenof(a) < whenof(b); };
    if (!std::is_sorted(g.out.begin(), g.out.end(), earlier)) {
        // By when they began, in the order gathered where that is the same:
        // the order sorted, then the games put in it, cycle by cycle.
        std::vector<std::pair<int64_t, uint32_t>> order(g.out.size());
        // The index as second member settles equal times, so std::sort keeps the gathered order
        // among them.
        for (uint32_t k = 0; k < order.size(); k++)
            order[k] = {whenof(g.out[k]), k};
        std::sort(order.begin(), order.end());
        for (uint32_t k = 0; k < order.size(); k++) {
            if (order[k].second == k)
                continue;
            // order[k].second tells which game belongs at place k. Starts of 30, 10, 20 give 1, 2,
            // 0: the first game is set aside, the second and third each move up one, and the first
            // goes in last. Places already filled are marked with their own index, so the outer
            // loop skips them.
            const playedgame first = g.out[k];
            uint32_t at = k;
            while (order[at].second != k) {
                const uint32_t from = order[at].second;
                g.out[at] = g.out[from];
                order[at].second = at;
                at = from;
            }
            g.out[at] = first;
            order[at].second = at;
        }
    }
    // g.out is a member, so without the move the whole list would be copied.
    return std::move(g.out);
}

std::string modename(const std::string& mode)
{
    std::string base;
    const int16_t p = modepace(mode, &base);
    const gamemode* m = menugame(base);
    return (m ? base + " " + m->desc : base) + (p == 1 ? "" : ", " + pacename(p));
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // For an even count, the mean of the middle two: 10, 20, 30, 40 gives 25.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Expects the games in order of time, as gathered leaves them, because the last ten are taken from
// the end.
std::vector<modefigures> bymode(const gamelist& games)
{
    // The six menu games in their order, then other ways of play as met.
    std::vector<std::string> order;
    for (const gamemode& m : gamemodes)
        order.emplace_back(1, m.key);
    for (const playedgame& g : games)
        if (std::find(order.begin(), order.end(), modeof(g)) == order.end())
            order.push_back(modeof(g));
    std::vector<modefigures> out;
    for (const std::string& m : order) {
        modefigures f;
        f.mode = m;
        std::vector<double> done;
        for (const playedgame& g : games) {
            if (modeof(g) != m)
                continue;
            f.games++;
            if (!g.finished)
                continue;
            f.finished++;
            done.push_back(g.score);
            if (!f.hasbest || g.score > f.best)
                f.best = g.score;
            f.hasbest = true;
        }
        if (f.games == 0)
            continue;
        const size_t n = done.size();
        if (n > 0) {
            f.haslast = true;
            f.last10 = median(std::vector<double>(done.end() - long(std::min<size_t>(n, 10)), done.end()));
        }
        if (n > 10) {
            f.hastrend = true;
            // Compares the last ten with up to ten before them: of 25 finished games, 15 to 24
            // against 5 to 14 (from 0); of 12, the last ten against the first two.
            const size_t from = n >= 20 ? n - 20 : 0;
            f.trend = f.last10 - median(std::vector<double>(done.begin() + long(from), done.end() - 10));
        }
        out.push_back(f);
    }
    return out;
}

void tallykind(kindtally& t, const jline& l)
{
    // Kind and ticks serve as indexes below, so a line outside their ranges is left out
    // altogether.
    if (l.kind < 0 || l.kind > 5 || l.ticks < 0 || l.ticks > answerticks)
        return;
    t.answers[l.kind]++;
    t.right[l.kind] += l.right;
    std::string mode;
    // Answers at another pace count as answers, but their times stay out of the median.
    if (modepace(l.mode, &mode) != 1)
        return;
    t.timed[l.kind]++;
    std::vector<int32_t>& took = t.took[l.kind];
    // Made when first needed, with one count for each tick from 0 to answerticks inclusive.
    if (took.empty())
        took.resize(answerticks + 1);
    took[size_t(l.ticks)]++;
}

// Finds the median from counts per tick without a sort; the counts must add up to n. With two
// answers at 1 tick and two at 3, nth(1) is 1 and nth(2) is 3, so the median is 2.
double tickmedian(const int32_t* took, int32_t n)
{
    // Also keeps took from being read when no answer was timed and its vector is still empty.
    if (n <= 0)
        return 0;
    auto nth = [took](int32_t i) {
        int32_t v = 0;
        for (int32_t seen = took[0]; seen <= i; seen += took[++v]) {
        }
        return double(v);
    };
    return n % 2 ? nth(n / 2) : (nth(n / 2 - 1) + nth(n / 2)) / 2;
}

std::vector<kindfigures> bykind(const kindtally& t)
{
    std::vector<kindfigures> out;
    for (int32_t k = 0; k <= 5; k++) {
        if (t.answers[k] == 0)
            continue;
        kindfigures f;
        f.kind = k;
        f.answers = t.answers[k];
        f.right = t.right[k];
        // 0 when every answer of this kind was given at another pace.
        f.ticks = tickmedian(t.took[k].data(), t.timed[k]);
        out.push_back(f);
    }
    return out;
}

std::vector<kindfigures> bykind(const std::vector<jline>& lines)
{
    kindtally t;
    for (const jline& l : lines)
        tallykind(t, l);
    return bykind(t);
}
