// CSV for spreadsheets: the one rule of every cell written, the score
// tables, the finished games, and the rows of the class report.
#include "quorvel/hiscore/hiscore.h"
#include "stats/stats.h"

namespace {
// Keeps the last two digits with a leading zero: 3 gives "03", 123 gives "23".
std::string two(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

// The date of a score entry, 2001-03-05; empty when its bytes hold none.
std::string entrydate(const uint8_t* e)
{
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    if (!digit(e[hsc_day]) || !digit(e[hsc_day + 1]) || e[hsc_month] < 1 || e[hsc_month] > 12)
        return "";
    for (int k = hsc_year; k < hsc_entrysize; k++)
        if (!digit(e[k]))
            return "";
    return std::string(reinterpret_cast<const char*>(e + hsc_year), 4) + "-" + two(e[hsc_month]) + "-" +
           std::string(reinterpret_cast<const char*>(e + hsc_day), 2);
}

// A cell a spreadsheet will not take for a formula: one that begins with
// = or @, or with a sign that starts no number, is kept as text.
std::string inert(const std::string& cell)
{
    const char c = cell.empty() ? 0 : cell[0];
    const bool sign = c == '-' || c == '+';
    const bool number = sign && cell.size() > 1 && cell.find_first_not_of("0123456789.%", 1) == std::string::npos;
    return c == '=' || c == '@' || (sign && cell != "-" && !number) ? "'" + cell : cell;
}
}  // namespace

std::string csvcell(const std::string& text) { return csvfield(inert(printable(text))); }

std::string csvtable(const std::vector<tablerow>& rows)
{
    std::string out;
    for (const tablerow& r : rows) {
        for (size_t c = 0; c < r.cells.size(); c++) {
            if (c)
                out += ',';
            out += csvcell(r.cells[c]);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<scoreentry> entriesof(const std::vector<uint8_t>& image)
{
    std::vector<scoreentry> out;
    for (int t = 0; t < hsc_tables; t++)
        for (int p = 0; p < hsc_entries; p++) {
            const uint8_t* e = image.data() + t * hsc_tablesize + p * hsc_entrysize;
            if (e[0] == 0)
                continue;
            scoreentry x;
            x.table = t + 1;
            x.place = p + 1;
            for (int k = hsc_name; k < hsc_name + hsc_namesize && e[k]; k++)
                x.name += char(e[k]);
            x.name = cp437utf8(x.name);
            const uint8_t* s = e + hsc_score;
            x.score = int32_t(uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3]);
            x.date = entrydate(e);
            out.push_back(x);
        }
    return out;
}

std::string tablename(int t)
{
    return t >= 1 && t <= hsc_tables && *lev[t - 1] ? lev[t - 1] : "table " + std::to_string(t);
}

std::string tablescsv(const std::vector<uint8_t>& image)
{
    std::vector<tablerow> rows = {{{"table", "place", "name", "score", "date"}}};
    for (const scoreentry& x : entriesof(image))
        rows.push_back({{std::to_string(x.table), std::to_string(x.place), x.name, std::to_string(x.score), x.date}});
    return csvtable(rows);
}

std::string gamescsv(const gamelist& games)
{
    std::vector<tablerow> rows = {{{"game", "mode", "problems", "right", "ticks", "score"}}};
    for (const playedgame& g : games)
        if (g.finished)
            rows.push_back({{startof(g), modeof(g), std::to_string(g.problems), std::to_string(g.right),
                             std::to_string(g.ticks), std::to_string(g.score)}});
    return csvtable(rows);
}
