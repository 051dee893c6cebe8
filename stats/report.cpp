// The reports for the terminal: the figures of each mode and kind, and the
// review of the last game. Columns are aligned; colour only on a terminal.
#include "platform/platform.h"
#include "stats/stats.h"

#include <algorithm>
#include <cmath>

// Turns games, kinds and journal lines into text for the terminal. summary and review build rows
// of cells, the headings first, and hand them to columned with one alignment letter for each
// column. There the cells are cleaned of control characters, padded to a common width and, when
// colourout is set, tinted. The functions return strings and print nothing, so colourout must be
// set before they are called.
bool colourout = false;

// Indexed by a kind's number, 0 to 5, so the order is fixed.
const char* const kindnames[6] = {"addition", "subtraction", "multiplication", "division", "linear", "quadratic"};

namespace {

const char* bold = "\x1b[1m";
const char* red = "\x1b[31m";
const char* green = "\x1b[32m";
const char* plain = "\x1b[0m";

// Characters, not bytes, of a UTF-8 text.
size_t width(const std::string& s)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is two bytes but
    // one column.
    return size_t(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The decimals of a cell that is a number alone, point included: 2 for
// "12.5", 0 for "12" and for "-"; -1 for a cell that is no number.
int decimals(const std::string& cell)
{
    if (cell == "-")
        return 0;
    // A sign is skipped only when something follows it, so a lone "+" is no number. Neither are
    // "5.", ".5" or "1.2.3".
    size_t k = cell.size() > 1 && (cell[0] == '-' || cell[0] == '+') ? 1 : 0;
    const size_t point = cell.find('.');
    if (k == cell.size() || cell.find_first_not_of("0123456789.", k) != std::string::npos || point == k ||
        point + 1 == cell.size() || cell.find('.', point + 1) != std::string::npos)
        return -1;
    return point == std::string::npos ? 0 : int(cell.size() - point);
}
}  // namespace

std::string printable(const std::string& s)
{
    std::string out;
    for (size_t k = 0; k < s.size(); k++) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        // The control characters U+0080 to U+009F are C2 and a second byte in UTF-8. Both bytes
        // become one "?", hence the extra step of k.
        const unsigned char next = k + 1 < s.size() ? static_cast<unsigned char>(s[k + 1]) : 0;
        if (c < 32 || c == 127) {
            out += '?';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '?';
            k++;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Row 0 is the headings. No row may have more cells than align has letters, because the widths and
// places are indexed by column; a shorter row is fine.
std::string columned(const std::vector<tablerow>& rows, const std::string& align)
{
    // Right-aligned columns of numbers line up on their points: a whole
    // number stands where the whole part of 12.5 does.
    std::vector<int> places(align.size(), 0);
    for (size_t i = 1; i < rows.size(); i++)
        for (size_t c = 0; c < rows[i].cells.size(); c++)
            places[c] = std::max(places[c], decimals(rows[i].cells[c]));
    auto cell = [&](size_t i, size_t c) {
        const std::string t = printable(rows[i].cells[c]);
        const int d = i > 0 && align[c] == 'r' ? decimals(t) : -1;
        // With "12.5" in the column places is 2, so "12" gets two spaces after it and the whole
        // parts stand under each other.
        return d >= 0 ? t + std::string(size_t(places[c] - d), ' ') : t;
    };
    std::vector<size_t> w(align.size(), 0);
    for (size_t i = 0; i < rows.size(); i++)
        for (size_t c = 0; c < rows[i].cells.size(); c++)
            w[c] = std::max(w[c], width(cell(i, c)));
    std::string out;
    for (size_t i = 0; i < rows.size(); i++) {
        const tablerow& r = rows[i];
        std::string line;
        for (size_t c = 0; c < r.cells.size(); c++) {
            const std::string t = cell(i, c), pad(w[c] - width(t), ' ');
            line += (c ? "  " : "") + (align[c] == 'r' ? pad + t : t + pad);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const char* tint = i == 0 ? bold : r.tint;
        // The escapes go on after the widths are measured, so they shift no column. The headings
        // are bold whatever tint their row has.
        out += colourout && tint ? tint + line + plain + "\n" : line + "\n";
    }
    return out;
}

namespace {

// Takes the date, skips the character between, then the time and whatever follows it. The text
// must have at least 19 characters, or substr throws.
std::string when(const std::string& iso) { return iso.substr(0, 10) + " " + iso.substr(11, 8) + " " + iso.substr(19); }
}  // namespace

std::string signeddecimal(double v)
{
    // Only the plus is added here: decimal writes the minus itself, and zero gets no sign.
    std::string s = v > 0 ? "+" : "";
    s += decimal(v);
    return s;
}

std::string inseconds(double ticks)
{
    char s[64];
    pf_realtotext(ticks * pf_tickseconds, 0, 1, s);
    return s;
}

std::string decimal(double v)
{
    const double r = std::round(v * 10) / 10;
    // The value counted in tenths: 12.34 gives 123, written "12.3", and 12.0 gives 120, written
    // "12" with no point.
    const long long whole = std::llround(r * 10);
    std::string s = std::to_string(whole / 10);
    // Integer division loses the sign between -1 and 0: -0.5 is -5 tenths, and -5 / 10 is 0, so
    // the "-0" is put in by hand.
    if (whole < 0 && whole / 10 == 0)
        s = "-0";
    if (whole % 10) {
        s += '.';
        s += std::to_string(std::llabs(whole % 10));
    }
    return s;
}

std::string summary(const gamelist& games, const std::vector<kindfigures>& kinds)
{
    std::vector<tablerow> m = {{{"Games", "played", "finished", "best", "last 10", "trend"}}};
    for (const modefigures& f : bymode(games)) {
        tablerow r{{modename(f.mode), std::to_string(f.games), std::to_string(f.finished),
                    f.hasbest ? std::to_string(f.best) : "-", f.haslast ? decimal(f.last10) : "-",
                    f.hastrend ? signeddecimal(f.trend) : "-"}};
        if (f.hastrend && f.trend != 0)
            r.tint = f.trend > 0 ? green : red;
        m.push_back(r);
    }
    std::vector<tablerow> k = {{{"Problems", "answers", "right", "median ticks"}}};
    for (const kindfigures& f : kinds) {
        // Each kind handed in must have at least one answer, as this divides by their number. Two
        // right of three give 67%.
        const long long share = std::llround(100.0 * f.right / f.answers);
        k.push_back({{kindnames[f.kind], std::to_string(f.answers), std::to_string(share) + "%",
                      decimal(f.ticks) + " (" + decimal(f.ticks * pf_tickseconds) + " s)"}});
    }
    return columned(m, "lrrrrr") + "\n" + columned(k, "lrrr") +
           "\n\"last 10\": the median score of the last ten finished games; \"trend\": that\n"
           "against the ten before them.\n";
}

std::string review(const playedgame& g, const std::vector<jline>& lines)
{
    std::string out = std::string(colourout ? bold : "") + "Last game: " + modename(modeof(g)) + ", begun " +
                      when(startof(g)) + ", " + (g.finished ? "finished" : "not finished") + ", score " +
                      std::to_string(g.score) + (colourout ? plain : "") + "\n";
    std::vector<tablerow> rows = {{{"#", "problem", "typed", "answer", "ticks", "points", ""}}};
    int32_t wrong = 0;
    for (const jline& l : lines) {
        // The last cell says "wrong" in words, so mistakes show without colour too.
        tablerow r{{std::to_string(l.problem), l.question, l.typed.empty() ? "(none)" : l.typed, l.answer,
                    std::to_string(l.ticks), std::to_string(l.points), l.right ? "" : "wrong"}};
        if (!l.right) {
            r.tint = red;
            wrong++;
        }
        rows.push_back(r);
    }
    out += columned(rows, "rlllrrl");
    // Pointers into lines, sorted in place of the lines themselves, which the table above shows in
    // their own order.
    std::vector<const jline*> slow;
    for (const jline& l : lines)
        slow.push_back(&l);
    // Stable, so lines with equal ticks stay in the order they came in. With fewer than three
    // lines the list is just shorter.
    std::stable_sort(slow.begin(), slow.end(), [](const jline* a, const jline* b) { return a->ticks > b->ticks; });
    out += std::to_string(wrong) + (wrong == 1 ? " mistake" : " mistakes") + "; slowest:";
    for (size_t k = 0; k < slow.size() && k < 3; k++)
        out += std::string(k ? "," : "") + " #" + std::to_string(slow[k]->problem) + " (" +
               std::to_string(slow[k]->ticks) + " ticks)";
    return out + "\n";
}
