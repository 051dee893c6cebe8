// Writing the journal: code page 437 to UTF-8, times in ISO 8601, fields
// and lines in CSV, and the append of one line.
#include "quorvel/journal/journal.h"

#include "platform/platform.h"

const char journalname[] = "QUORVEL.CSV";
const char journalhead[] =
    "time,game,mode,problem,kind,difficulty,question,answer,typed,ticks,points,right,score,player\r\n";
const char journalheadnoplayer[] =
    "time,game,mode,problem,kind,difficulty,question,answer,typed,ticks,points,right,score";

// What ends a line cut short before the next is appended: a lone quote and
// more fields than a line has, so that whatever part of a line was cut the
// ended line never reads as a whole one (inside a quoted field the quote
// closes it and the commas make too many fields; elsewhere the quote is
// out of place or opens a field that never closes).
const char journalmend[] = "\",,,,,,,,,,,,,,,,,,,,\r\n";

std::string jourmode;
std::string jourgame;
std::string jourplayer;

namespace {
// n in decimal with at least `width` digits.
std::string digits(int32_t n, int width)
{
    std::string s;
    uint32_t u = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    do {
        s.insert(s.begin(), char('0' + u % 10));
        u /= 10;
    } while (u);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return n < 0 ? "-" + s : s;
}
}  // namespace

std::string cp437utf8(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s)
        out += pf_utf8(c < 128 ? c : pf_cp437[c]);  // the codes below 128 are ASCII in text
    return out;
}

std::string isotime(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                    int16_t offset)
{
    const int32_t off = offset < 0 ? -int32_t(offset) : int32_t(offset);
    return digits(year, 4) + "-" + digits(month, 2) + "-" + digits(day, 2) + "T" + digits(hour, 2) + ":" +
           digits(minute, 2) + ":" + digits(second, 2) + (offset < 0 ? "-" : "+") + digits(off / 60, 2) + ":" +
           digits(off % 60, 2);
}

std::string isonow()
{
    pf_clock c;
    pf_now(&c);
    return isotime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.offset);
}

std::string csvfield(const std::string& s)
{
    // One line is one record: a line break inside a text becomes a blank.
    std::string t = s;
    bool quote = false;
    for (char& c : t) {
        if (c == '\r' || c == '\n')
            c = ' ';
        if (c == ',' || c == '"')
            quote = true;
    }
    if (!quote)
        return t;
    std::string q = "\"";
    for (char c : t) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

std::string jrow(const jline& l)
{
    return csvfield(l.time) + "," + csvfield(l.game) + "," + csvfield(l.mode) + "," + digits(l.problem, 1) + "," +
           digits(l.kind, 1) + "," + digits(l.difficulty, 1) + "," + csvfield(l.question) + "," + csvfield(l.answer) +
           "," + csvfield(l.typed) + "," + digits(l.ticks, 1) + "," + digits(l.points, 1) + "," + digits(l.right, 1) +
           "," + digits(l.score, 1) + "," + csvfield(l.player) + "\r\n";
}

std::string playername(const std::string& s)
{
    std::string t;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            t += c;
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    t = t.substr(a, t.find_last_not_of(' ') + 1 - a);
    cututf8(t, jplayermax);
    return t;
}

void cututf8(std::string& s, size_t n)
{
    if (s.size() <= n)
        return;
    size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        cut--;
    s.resize(cut);
}

void whoplays(const std::string& given)
{
    jourplayer = playername(given);
    if (jourplayer.empty())
        jourplayer = playername(pf_setting("player"));
    if (jourplayer.empty())
        jourplayer = playername(pf_loginname());
}

// A line that cannot be appended (the journal a link or hard-linked in a
// shared folder, not writable, a full disk) waits in the outbox, after
// those that wait already: none is appended before them.
void jwrite(const jline& l)
{
    const std::string row = jrow(l);
    if (pf_linessend(journalname, journalhead, journalmend) != 0 ||
        pf_appendfile(journalname, row.data(), int32_t(row.size()), journalhead, journalmend) != 0)
        pf_linewait(journalname, row.data(), int32_t(row.size()));
}

void jstart()
{
    pf_outboxreserve();
    pf_linessend(journalname, journalhead, journalmend);
}
