// Writing the journal: code page 437 to UTF-8, times in ISO 8601, fields
// and lines in CSV, and the append of one line.
#include "quorvel/journal/journal.h"

#include "platform/platform.h"

const char journalname[] = "QUORVEL.CSV";
const char journalhead[] = "time,game,mode,problem,kind,difficulty,question,answer,typed,ticks,points,right,score\r\n";

std::string jourmode;
std::string jourgame;

namespace {
// The characters 128 to 255 of code page 437.
const uint16_t cp437high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
    for (unsigned char c : s) {
        const uint32_t u = c < 128 ? c : cp437high[c - 128];
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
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
           "," + digits(l.score, 1) + "\r\n";
}

void jwrite(const jline& l)
{
    const std::string row = jrow(l);
    pf_appendfile(journalname, row.data(), int32_t(row.size()), journalhead);
}
