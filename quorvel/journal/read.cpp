// Reading the journal: CSV lines into journal lines, with damaged and cut
// lines counted and skipped.
#include "platform/platform.h"
#include "quorvel/game/answerticks.h"
#include "quorvel/game/game.h"
#include "quorvel/journal/journal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// Compares plain ASCII, so a byte above 127, negative where char is signed, is simply no digit.
bool isdigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string challengemode(const std::string& word)
{
    return word.empty() ? challengemodehead : challengemodehead + std::string(1, challengewordmark) + word;
}

bool challengeword(const std::string& mode, std::string* word)
{
    const std::string head = challengemodehead + std::string(1, challengewordmark);
    const bool worded = mode.size() > head.size() && mode.compare(0, head.size(), head) == 0;
    if (mode != challengemodehead && !worded)
        return false;
    if (word)
        *word = worded ? mode.substr(head.size()) : "";
    return true;
}

std::string jgamekey(const jline& l) { return l.player + '\t' + l.game + '\t' + l.mode; }

bool jnumber(const std::string& s, int32_t& out)
{
    int64_t v;
    // On failure out keeps its old value; the limits passed make the cast below lossless.
    if (!pf_wholenumber(s, INT32_MIN, INT32_MAX, &v))
        return false;
    out = int32_t(v);
    return true;
}

namespace {

// 2026-03-05T14:07:09+01:00
bool timeok(const std::string& s)
{
    // In the form d stands for a digit and + for either sign; other characters must match exactly.
    // Only the shape is checked, not the calendar.
    const char* form = "dddd-dd-ddTdd:dd:dd+dd:dd";
    if (s.size() != 25)
        return false;
    for (size_t k = 0; k < 25; k++) {
        const char f = form[k];
        if (f == 'd' ? !isdigit(s[k]) : f == '+' ? s[k] != '+' && s[k] != '-' : s[k] != f)
            return false;
    }
    return true;
}
}  // namespace

namespace {
// What is kept of each field of a journal line: a time is 25 bytes, a
// number at most 24 digits (a longer one reads as none), the texts as
// journal.h bounds them.
const size_t numbermax = 24;
const size_t bounds[14] = {25,         25,        jmodemax,  numbermax, numbermax, numbermax, jquestionmax,
                           janswermax, jtypedmax, numbermax, numbermax, numbermax, numbermax, jplayermax};

void splitstart(jsplit& s)
{
    s.fields[0].clear();
    s.n = 0;
    s.start = true;
    s.quoted = s.quote = s.cr = s.bad = false;
    s.raw.clear();
    s.rawwhole = true;
    s.begun = -1;
}

// Keeps bytes of the field being read: up to its bound and one byte more,
// which tells that the field went on.
void keep(jsplit& s, const char* p, size_t k)
{
    std::string& f = s.fields[s.n];
    if (s.whole) {
        f.append(p, k);
        return;
    }
    const size_t most = bounds[s.n] + 1;
    if (f.size() < most)
        f.append(p, std::min(k, most - f.size()));
}

// Bytes of a line, none of them a LF: CSV as RFC 4180 has it, a quoted
// field's "" a quote.
void splitsome(jsplit& s, const char* p, size_t k)
{
    const size_t room = jrawmax - s.raw.size();
    s.raw.append(p, std::min(k, room));
    s.rawwhole = s.rawwhole && k <= room;
    size_t i = 0;
    while (i < k && !s.bad) {
        if (s.quoted) {
            if (s.quote) {
                s.quote = false;
                if (p[i] == '"') {
                    keep(s, p + i, 1);
                    i++;
                } else {
                    s.quoted = false;
                }
                continue;
            }
            const void* q = std::memchr(p + i, '"', k - i);
            const size_t e = q ? size_t(static_cast<const char*>(q) - p) : k;
            keep(s, p + i, e - i);
            i = e;
            if (q) {
                s.quote = true;
                i++;
            }
        } else if (p[i] == ',') {
            if (++s.n == s.fields.size())
                s.fields.emplace_back();
            else
                s.fields[s.n].clear();
            s.bad = !s.whole && s.n >= std::size(bounds);
            s.start = true;
            i++;
        } else if (p[i] == '"') {
            s.bad = !s.start;  // a quote inside a field that does not start with one
            s.quoted = true;
            s.start = false;
            i++;
        } else {
            size_t e = i;
            while (e < k && p[e] != ',' && p[e] != '"')
                e++;
            keep(s, p + i, e - i);
            s.start = false;
            i = e;
        }
    }
}

// Bytes of a line, none of them a LF; a CR at their end waits to see
// whether a LF follows it and ends the line.
void splitbytes(jsplit& s, const char* p, size_t k)
{
    if (k == 0)
        return;
    if (s.cr)
        splitsome(s, "\r", 1);
    s.cr = p[k - 1] == '\r';
    splitsome(s, p, s.cr ? k - 1 : k);
}

// The line's end: whether it was whole CSV.
bool splitend(jsplit& s)
{
    s.cr = false;
    if (s.quote)
        s.quote = s.quoted = false;
    return !s.bad && !s.quoted;
}

bool number(const std::string& s, int32_t& out) { return s.size() <= numbermax && jnumber(s, out); }

// The journal line of the fields split, into l (whose strings it reuses).
bool jtake(jsplit& s, jline& l)
{
    std::vector<std::string>& f = s.fields;
    if (s.n != 12 && s.n != 13)
        return false;
    if (!timeok(f[0]) || !timeok(f[1]) || f[2].empty() || !number(f[3], l.problem) || !number(f[4], l.kind) ||
        !number(f[5], l.difficulty) || !number(f[9], l.ticks) || !number(f[10], l.points) || !number(f[11], l.right) ||
        !number(f[12], l.score))
        return false;
    if (l.kind < 0 || l.kind > 5 || l.ticks < 0 || l.ticks > answerticks || l.points < 0 ||
        (l.right != 0 && l.right != 1))
        return false;
    l.time.swap(f[0]);
    l.game.swap(f[1]);
    l.mode.swap(f[2]);
    l.question.swap(f[6]);
    l.answer.swap(f[7]);
    l.typed.swap(f[8]);
    if (s.n == 13)
        l.player.swap(f[13]);
    else
        l.player.clear();
    cututf8(l.mode, jmodemax);
    cututf8(l.question, jquestionmax);
    cututf8(l.answer, janswermax);
    cututf8(l.typed, jtypedmax);
    cututf8(l.player, jplayermax);
    return true;
}
}  // namespace

bool csvsplit(const std::string& line, std::vector<std::string>& fields)
{
    jsplit s;
    s.whole = true;
    s.fields.swap(fields);  // the fields' strings kept from the last line split into the same vector
    if (s.fields.empty())
        s.fields.emplace_back();
    splitstart(s);
    splitsome(s, line.data(), line.size());
    const bool ok = splitend(s);
    s.fields.resize(s.n + 1);
    fields.swap(s.fields);
    return ok;
}

bool jparse(const std::string& line, jline& out)
{
    static thread_local jsplit s;  // kept from line to line, one for each thread
    splitstart(s);
    splitsome(s, line.data(), line.size());
    jline l;
    if (!splitend(s) || !jtake(s, l))
        return false;
    out = std::move(l);
    return true;
}

namespace {
// The end of a line.
void lineend(jreader& r)
{
    static const std::string head(journalhead, std::strlen(journalhead) - 2);
    jsplit& s = r.part;
    const bool csv = splitend(s);
    if (s.rawwhole && (s.raw.empty() || s.raw == head || s.raw == journalheadnoplayer)) {
        splitstart(s);
        return;
    }
    r.counts->at = s.begun;
    if (csv && jtake(s, r.line)) {
        r.each(r.line);
        splitstart(s);
        return;
    }
    // A line cut short by a crash runs on into the next one written: that
    // one is whole from its time on.
    r.counts->damaged++;
    const std::string& line = s.raw;
    if (s.rawwhole)
        for (size_t p = 1; p + 25 < line.size(); p++)
            if (line[p + 25] == ',' && timeok(line.substr(p, 25)) && jparse(line.substr(p), r.line)) {
                r.each(r.line);
                break;
            }
    splitstart(s);
}
}  // namespace

void jfeed(jreader& r, const char* bytes, size_t n)
{
    size_t at = 0;
    while (at < n) {
        const void* lf = std::memchr(bytes + at, '\n', n - at);
        const size_t end = lf ? size_t(static_cast<const char*>(lf) - bytes) : n;
        if (r.part.begun < 0)
            r.part.begun = r.part.fed + int64_t(at);
        splitbytes(r.part, bytes + at, end - at);
        if (!lf)
            break;
        lineend(r);
        at = end + 1;
    }
    r.part.fed += int64_t(n);
}

void jend(jreader& r)
{
    if (!r.part.raw.empty() || r.part.cr)
        r.counts->cut++;
    splitstart(r.part);
}

void jparsetext(const std::string& text, jbook& out)
{
    jreader r{[&out](jline& l) { out.lines.push_back(std::move(l)); }, &out, {}, {}};
    jfeed(r, text.data(), text.size());
    jend(r);
}

int jeach(const char* name, jbook& counts, const std::function<void(jline&)>& each)
{
    const int f = pf_open(name, pf_read);
    if (f < 0)
        return -1;
    jreader r{each, &counts, {}, {}};
    std::vector<char> buf(size_t(1) << 16);
    int32_t n;
    while ((n = pf_readblock(f, buf.data(), int32_t(buf.size()))) > 0)
        jfeed(r, buf.data(), size_t(n));
    pf_close(f);
    if (n < 0)
        return -1;
    jend(r);
    return 0;
}

// Adds to what out already holds: neither its lines nor its counts are reset first.
int jload(const char* name, jbook& out)
{
    return jeach(name, out, [&out](jline& l) { out.lines.push_back(std::move(l)); });
}

bool jofplayer(const jline& l, const std::string& player) { return l.player.empty() || l.player == player; }

void jkeepplayer(jbook& b, const std::string& player)
{
    std::vector<jline> kept;
    for (jline& l : b.lines)
        if (jofplayer(l, player))
            kept.push_back(std::move(l));
    b.lines = std::move(kept);
}
