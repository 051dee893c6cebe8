// Lesson files: a teacher's problems, one rule a line.
//
//   # tables of 6 to 9
//   x 6-9 1-10
//   - 10-99 1-99 negative
//   / 1-10 2-9
//   count 20
//   order fixed
//
// `+ A-B C-D`, `- A-B C-D` and `x A-B C-D` (also `*`, `X` and the sign U+00D7) take the first number from A to B
// and the second from C to D (a single number is a range of one); a
// difference never falls below 0 unless its line says `negative`.
// `/ A-B C-D` (also the sign U+00F7) takes a quotient from A to B and a divisor from C to D, so the
// division is always exact. `count N` problems (16 unless given), asked in
// the order of the rules in turn (`order fixed`) or shuffled (`order
// random`, the default). `#` starts a comment. The file is ASCII or UTF-8,
// with or without a byte-order mark, or UTF-16 with its byte-order mark (as
// editors save "Unicode"), its lines ended by LF or CR LF; the dashes an
// editor puts for a hyphen (en and em dash, minus sign...) read as `-`.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"

#include <cstring>
#include <utility>

lesson thelesson;
bool lessoning = false;

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> w;
    std::string cur;
    for (char c : line) {
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            if (!cur.empty())
                w.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        w.push_back(cur);
    return w;
}

// A word as a message shows it: printable and not too long.
std::string shown(const std::string& w)
{
    std::string s(1, '\'');
    for (size_t i = 0; i < w.size() && i < 24; i++)
        s += (w[i] >= 32 && w[i] < 127) ? w[i] : '?';
    if (w.size() > 24)
        s += "...";
    s += '\'';
    return s;
}

std::string num(int64_t v) { return std::to_string(v); }

// A whole number from 0 to lessonmax written in digits alone. False with
// `why` empty when the word is no number, with `why` set when it is too big.
bool number(const std::string& s, int32_t& v, std::string& why)
{
    int64_t n;
    if (pf_wholenumber(s, 0, lessonmax, &n)) {
        v = int32_t(n);
        return true;
    }
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos)
        why = shown(s) + " is more than " + num(lessonmax);
    return false;
}

// "A-B" or "A".
bool range(const std::string& w, int32_t& lo, int32_t& hi, std::string& why)
{
    const size_t dash = w.find('-');
    const std::string a = w.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : w.substr(dash + 1);
    why.clear();
    if (!number(a, lo, why) || !number(b, hi, why)) {
        if (why.empty())
            why = shown(w) + " is not a number or a range such as 2-9";
        return false;
    }
    if (lo > hi) {
        why = "the range " + w + " runs backwards";
        return false;
    }
    return true;
}

// The operator a line begins with: + - x /, also * and X, and the signs
// x and / of UTF-8 (U+00D7, U+00F7); 0 for none.
char opof(const std::string& head)
{
    if (head == "+" || head == "-" || head == "x" || head == "/")
        return head[0];
    if (head == "*" || head == "X" || head == "\xC3\x97")
        return 'x';
    return head == "\xC3\xB7" ? '/' : 0;
}

bool rule(const std::vector<std::string>& w, lessonrule& r, std::string& why)
{
    const char op = opof(w[0]);
    r.op = op;
    if (w.size() < 3) {
        why = shown(w[0]) + " takes two ranges, as in " + w[0] + " 2-9 1-10";
        return false;
    }
    if (!range(w[1], r.lo1, r.hi1, why) || !range(w[2], r.lo2, r.hi2, why))
        return false;
    size_t k = 3;
    if (op == '-' && k < w.size() && w[k] == "negative") {
        r.negative = true;
        k++;
    }
    if (k < w.size()) {
        why = shown(w[k]) + " after the ranges: " +
              (op == '-' ? std::string("a - rule takes only 'negative'") : "only a - rule takes a word after them");
        return false;
    }
    if (op == '-' && !r.negative && r.hi1 < r.lo2) {
        why = "the first number is always below the second, so every difference is below 0 (add 'negative' to "
              "allow that)";
        return false;
    }
    if (op == '/' && r.lo2 == 0) {
        why = "the divisor can be 0: start its range at 1";
        return false;
    }
    if ((op == 'x' || op == '/') && int64_t(r.hi1) * r.hi2 > 2147483647) {
        why = "the product can reach " + num(int64_t(r.hi1) * r.hi2) + ", more than 2147483647";
        return false;
    }
    return true;
}

// One draw from lo to hi.
int32_t draw(int32_t lo, int32_t hi) { return lo + int32_t(pf_random(uint32_t(hi - lo) + 1)); }

// A UTF-16 text after its byte-order mark, little- or big-endian, in
// UTF-8; a lone half of a pair as U+FFFD, an odd last byte dropped.
std::string fromutf16(const std::string& text, bool little)
{
    std::string out;
    uint32_t high = 0;  // the first half of a pair, waiting
    for (size_t at = 2; at + 1 < text.size(); at += 2) {
        const uint8_t a = uint8_t(text[at]), b = uint8_t(text[at + 1]);
        const uint32_t unit = little ? uint32_t(a | b << 8) : uint32_t(b | a << 8);
        if (high && unit >= 0xDC00 && unit < 0xE000) {
            out += pf_utf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        if (high)
            out += pf_utf8(0xFFFD);
        high = unit >= 0xD800 && unit < 0xDC00 ? unit : 0;
        if (!high)
            out += pf_utf8(unit);
    }
    if (high)
        out += pf_utf8(0xFFFD);
    return out;
}

// The text as UTF-8, its dashes as '-': the hyphen, figure, en and em
// dashes, the horizontal bar (U+2010 to U+2015) and the minus sign U+2212.
std::string plaintext(const std::string& raw)
{
    std::string text = raw;
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
        text = fromutf16(text, text[0] == '\xFF');
    std::string out;
    for (size_t at = 0; at < text.size(); at++) {
        const std::string three = text.substr(at, 3);
        if (three.size() == 3 &&
            ((three.compare(0, 2, "\xE2\x80") == 0 && uint8_t(three[2]) >= 0x90 && uint8_t(three[2]) <= 0x95) ||
             three == "\xE2\x88\x92")) {
            out += '-';
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

bool parsetext(const std::string& text, lesson& out, int32_t& line, std::string& why)
{
    out = lesson();
    bool counted = false, ordered = false;
    line = 0;
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // the byte-order mark Notepad writes
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        line++;
        const std::vector<std::string> w = words(text.substr(at, end - at));
        at = end + 1;
        if (w.empty())
            continue;
        const std::string& head = w[0];
        if (opof(head)) {
            lessonrule r;
            if (!rule(w, r, why))
                return false;
            out.rules.push_back(r);
        } else if (head == "count") {
            int32_t n = 0;
            std::string dummy;
            if (counted) {
                why = "count is given twice";
                return false;
            }
            if (w.size() != 2 || !number(w[1], n, dummy) || n < 1 || n > lessonmaxcount) {
                why = "count takes a whole number from 1 to " + num(lessonmaxcount);
                return false;
            }
            out.count = n;
            counted = true;
        } else if (head == "order") {
            if (ordered) {
                why = "order is given twice";
                return false;
            }
            if (w.size() != 2 || (w[1] != "random" && w[1] != "fixed")) {
                why = "order takes random or fixed";
                return false;
            }
            out.fixed = w[1] == "fixed";
            ordered = true;
        } else {
            why = "unknown rule " + shown(head) + ": a line begins with +, -, x, /, count or order";
            return false;
        }
    }
    if (out.rules.empty()) {
        line = 0;
        why = "no problem rule (+, -, x or /) in the file";
        return false;
    }
    return true;
}

}  // namespace

bool parselesson(const std::string& text, lesson& out, int32_t& line, std::string& why)
{
    const std::string plain = plaintext(text);
    if (parsetext(plain, out, line, why))
        return true;
    // Bytes of 0 are no text: UTF-16 without its mark, a word processor's
    // document.
    if (plain.find('\0') != std::string::npos) {
        line = 0;
        why = "not a text file: save it as text (UTF-8 or ASCII)";
    }
    return false;
}

std::vector<given> lessonproblems(const lesson& l)
{
    const int32_t n = int32_t(l.rules.size());
    std::vector<int32_t> order;
    for (int32_t i = 0; i < l.count && n > 0; i++)
        order.push_back(i % n);
    if (!l.fixed)
        for (int32_t i = int32_t(order.size()) - 1; i > 0; i--)
            std::swap(order[size_t(i)], order[size_t(draw(0, i))]);

    std::vector<given> out;
    for (int32_t k : order) {
        const lessonrule& r = l.rules[size_t(k)];
        given g;
        switch (r.op) {
        case '+':
            g.kind = 0;
            g.p1 = draw(r.lo1, r.hi1);
            g.p2 = draw(r.lo2, r.hi2);
            g.p3 = g.p1 + g.p2;
            break;
        case '-':
            g.kind = 1;
            if (r.negative) {
                g.p1 = draw(r.lo1, r.hi1);
                g.p2 = draw(r.lo2, r.hi2);
            } else {
                // Only these parts of the ranges can give a difference of 0
                // or more; drawn again until one does, every such pair is
                // as likely as any other.
                do {
                    g.p1 = draw(r.lo1 > r.lo2 ? r.lo1 : r.lo2, r.hi1);
                    g.p2 = draw(r.lo2, r.hi2 < r.hi1 ? r.hi2 : r.hi1);
                } while (g.p1 < g.p2);
            }
            g.p3 = g.p1 - g.p2;
            break;
        case 'x':
            g.kind = 2;
            g.p1 = draw(r.lo1, r.hi1);
            g.p2 = draw(r.lo2, r.hi2);
            g.p3 = g.p1 * g.p2;
            break;
        default:  // '/'
            g.kind = 3;
            g.p3 = draw(r.lo1, r.hi1);
            g.p2 = draw(r.lo2, r.hi2);
            g.p1 = g.p2 * g.p3;
            break;
        }
        out.push_back(g);
    }
    return out;
}

std::string lessonmode(const lesson& l) { return lessonmodehead + l.name + " (" + num(l.count) + ")"; }

bool lessoncount(const std::string& mode, int32_t& count)
{
    const size_t open = mode.rfind(" (");
    const size_t head = std::strlen(lessonmodehead);
    if (mode.rfind(lessonmodehead, 0) != 0 || open == std::string::npos || open < head || mode.back() != ')')
        return false;
    int64_t n = 0;
    if (!pf_wholenumber(mode.substr(open + 2, mode.size() - open - 3), 1, lessonmaxcount, &n))
        return false;
    count = int32_t(n);
    return true;
}
