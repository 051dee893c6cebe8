// Reading the journal: CSV lines into journal lines, with damaged and cut
// lines counted and skipped.
#include "platform/platform.h"
#include "quorvel/journal/journal.h"

#include <cstring>

namespace {
// Compares plain ASCII, so a byte above 127, negative where char is signed, is simply no digit.
bool isdigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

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

bool csvsplit(const std::string& line, std::vector<std::string>& fields)
{
    // The fields' strings are kept from the last line split into the same
    // vector, so that a journal read line by line allocates almost nothing.
    size_t n = 0;
    if (fields.empty())
        fields.emplace_back();
    fields[0].clear();
    auto next = [&fields, &n] {
        if (++n == fields.size())
            fields.emplace_back();
        else
            fields[n].clear();
    };
    bool inquote = false;
    for (size_t k = 0; k < line.size(); k++) {
        const char c = line[k];
        if (inquote) {
            // Must be tested before the closing quote: inside quotes a doubled quote is one quote
            // of the text, so "a""b" reads as a"b.
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
                fields[n] += '"';
                k++;
            } else if (c == '"') {
                inquote = false;
            } else {
                fields[n] += c;
            }
        } else if (c == ',') {
            next();
        } else if (c == '"' && fields[n].empty() && (k == 0 || line[k - 1] == ',')) {
            inquote = true;
        } else if (c == '"') {
            fields.resize(n + 1);
            return false;  // a quote inside a field that does not start with one
        } else {
            fields[n] += c;
        }
    }
    // Drops fields left over from a longer earlier line. Jparse tells 13 from 14 fields by this
    // size, so a stale one would pass for a player.
    fields.resize(n + 1);
    return !inquote;
}

bool jparse(const std::string& line, jline& out)
{
    // Being shared by all calls, this vector makes jparse unfit for use from two threads at once.
    static std::vector<std::string> f;  // kept from line to line
    if (!csvsplit(line, f) || (f.size() != 13 && f.size() != 14))
        return false;
    jline l;
    l.time = f[0];
    l.game = f[1];
    l.mode = f[2];
    l.question = f[6];
    l.answer = f[7];
    l.typed = f[8];
    if (f.size() == 14)
        l.player = f[13];
    if (!timeok(l.time) || !timeok(l.game) || l.mode.empty() || !jnumber(f[3], l.problem) || !jnumber(f[4], l.kind) ||
        !jnumber(f[5], l.difficulty) || !jnumber(f[9], l.ticks) || !jnumber(f[10], l.points) ||
        !jnumber(f[11], l.right) || !jnumber(f[12], l.score))
        return false;
    if (l.kind < 0 || l.kind > 5 || l.ticks < 0 || l.ticks > 300 || l.points < 0 || (l.right != 0 && l.right != 1))
        return false;
    // Out is written only here, so a rejected line leaves the caller's jline untouched.
    out = std::move(l);
    return true;
}

namespace {
// One whole line, without its LF.
void jline1(jreader& r, std::string& line)
{
    // The header without its CR LF, as lines arrive here without theirs.
    static const std::string head(journalhead, std::strlen(journalhead) - 2);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty() || line == head || line == journalhead13)
        return;
    jline l;
    if (jparse(line, l)) {
        r.each(l);
        return;
    }
    // A line cut short by a crash runs on into the next one written: that
    // one is whole from its time on.
    r.counts->damaged++;
    // Tries each later position where 25 characters of time precede a comma. The line's second
    // time is not taken for its start, since jparse wants a time in the next field too and finds
    // the mode there. The first whole line found is handed on, and the damage still counts once.
    for (size_t p = 1; p + 25 < line.size(); p++)
        if (line[p + 25] == ',' && timeok(line.substr(p, 25)) && jparse(line.substr(p), l)) {
            r.each(l);
            break;
        }
}
}  // namespace

void jfeed(jreader& r, const char* bytes, size_t n)
{
    size_t at = 0;
    while (at < n) {
        const void* lf = std::memchr(bytes + at, '\n', n - at);
        if (!lf) {
            // No line end in the rest of this piece, so it waits for the next. Pieces may break
            // anywhere, even between CR and LF: the CR then ends part, and jline1 strips it once
            // the LF comes.
            r.part.append(bytes + at, n - at);
            return;
        }
        const size_t end = size_t(static_cast<const char*>(lf) - bytes);
        if (r.part.empty()) {
            std::string line(bytes + at, end - at);
            jline1(r, line);
        } else {
            r.part.append(bytes + at, end - at);
            jline1(r, r.part);
            r.part.clear();
        }
        at = end + 1;
    }
}

// Call it once after the last jfeed; without it an unfinished last line goes uncounted.
void jend(jreader& r)
{
    if (!r.part.empty())
        r.counts->cut++;
    r.part.clear();
}

void jparsetext(const std::string& text, jbook& out)
{
    jreader r{[&out](jline& l) { out.lines.push_back(std::move(l)); }, &out, {}};
    jfeed(r, text.data(), text.size());
    jend(r);
}

int jeach(const char* name, jbook& counts, const std::function<void(jline&)>& each)
{
    const int f = pf_open(name, pf_read);
    if (f < 0)
        return -1;
    jreader r{each, &counts, {}};
    std::vector<char> buf(size_t(1) << 16);
    int32_t n;
    while ((n = pf_readblock(f, buf.data(), int32_t(buf.size()))) > 0)
        jfeed(r, buf.data(), size_t(n));
    pf_close(f);
    // After a read error the lines already handed to each stay handed on, and the unfinished part
    // is not counted as cut.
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

bool jmineline(const jline& l, const std::string& player) { return l.player.empty() || l.player == player; }

// The kept lines stay in order; the damaged and cut counts still describe the whole journal.
void jmine(jbook& b, const std::string& player)
{
    std::vector<jline> kept;
    for (jline& l : b.lines)
        if (jmineline(l, player))
            kept.push_back(std::move(l));
    b.lines = std::move(kept);
}
