// Lesson files: what each rule draws, count and order, and the faults a
// file can hold with the message each gives.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
// Parses a text that is meant to be sound. A failure is reported with its line and reason but does
// not stop the test, so the caller goes on with whatever the lesson then holds.
lesson parsed(const std::string& text)
{
    lesson l;
    int32_t line = 0;
    std::string why;
    EXPECT_TRUE(parselesson(text, l, line, why)) << text << ": " << line << ": " << why;
    return l;
}
}  // namespace

TEST(lessonrules, operandsStayInTheirRangesOverManySeeds)
{
    struct {
        const char* line;
        int16_t kind;
        // The bounds the drawn numbers must keep, which can be narrower than the ranges in the
        // rule: a difference of 0 or more needs a first number no smaller than the second, so -
        // 1-5 3-60 comes down to 3 to 5 on both sides.
        int32_t lo1, hi1, lo2, hi2;  // for / the quotient and the divisor
        bool belowzero;              // some difference below 0 must appear
    } cases[] = {
        {"+ 10-99 10-99", 0, 10, 99, 10, 99, false},
        {"+ 7 0-3", 0, 7, 7, 0, 3, false},                          // a single number is a range of one
        {"- 0-20 0-20", 1, 0, 20, 0, 20, false},                    // never below 0 unless asked
        {"- 0-99999 99999", 1, 99999, 99999, 99999, 99999, false},  // one pair alone is 0 or more
        {"- 1-5 3-60", 1, 3, 5, 3, 5, false},                       // only 3 to 5 leave a difference of 0 or more
        {"- 1-5 3-60 negative", 1, 1, 5, 3, 60, true},
        {"x 6-9 1-10", 2, 6, 9, 1, 10, false},
        {"X 0-2 40000-50000", 2, 0, 2, 40000, 50000, false},
        {"/ 1-10 6-9", 3, 1, 10, 6, 9, false},
        {"/ 0-3 1", 3, 0, 3, 1, 1, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        // One rule with 50 problems over 60 seeds gives 3000 draws a case, enough for the coverage
        // checks below to expect every number of a small range.
        lesson l = parsed(std::string(c.line) + "\ncount 50");
        std::set<int32_t> firsts, seconds;
        bool below = false;
        for (uint32_t seed = 1; seed <= 60; seed++) {
            pf_randomize(seed);
            for (const given& g : lessonproblems(l)) {
                ASSERT_EQ(g.kind, c.kind);
                EXPECT_EQ(g.heks, 0);
                // For / the quotient and divisor are drawn; the dividend follows.
                const int32_t a = c.kind == 3 ? g.p3 : g.p1, b = g.p2;
                // The asserts leave the test at the first number out of range, which avoids
                // thousands of repeated failures.
                ASSERT_GE(a, c.lo1);
                ASSERT_LE(a, c.hi1);
                ASSERT_GE(b, c.lo2);
                ASSERT_LE(b, c.hi2);
                firsts.insert(a);
                seconds.insert(b);
                switch (c.kind) {
                case 0: ASSERT_EQ(g.p3, g.p1 + g.p2); break;
                case 1:
                    ASSERT_EQ(g.p3, g.p1 - g.p2);
                    // Set only for subtraction, so for the other kinds the check after the loop
                    // expects it still false.
                    below = below || g.p3 < 0;
                    if (!c.belowzero) {
                        ASSERT_GE(g.p3, 0) << g.p1 << " - " << g.p2;
                    }
                    break;
                case 2: ASSERT_EQ(g.p3, g.p1 * g.p2); break;
                // A quotient of 7 and a divisor of 8 must give the dividend 56.
                case 3: ASSERT_EQ(g.p1, g.p2 * g.p3) << "the division comes out even"; break;
                }
            }
        }
        // Works both ways: without 'negative' no difference may fall below 0, and with it at least
        // one must.
        EXPECT_EQ(below, c.belowzero);
        // Small ranges are covered whole: every number turns up.
        if (c.hi1 - c.lo1 < 20) {
            // The set holds distinct numbers, so 6-9 must leave 9 - 6 + 1 = 4 of them. A range
            // such as 0-20, with 21 numbers, is already too wide for this check.
            EXPECT_EQ(int32_t(firsts.size()), c.hi1 - c.lo1 + 1);
        }
        if (c.hi2 - c.lo2 < 20) {
            EXPECT_EQ(int32_t(seconds.size()), c.hi2 - c.lo2 + 1);
        }
    }
}

TEST(lessonrules, countAndOrder)
{
    // Three rules of kinds 0, 1 and 2. The comment line, the blank line and the trailing comment
    // must not count as rules, or the turns and shares below would shift.
    const std::string rules = "+ 1-9 1-9\n- 10-19 0-9\n# a comment line\n\nx 2 2-9  # and one after a rule\n";
    // 16 problems unless counted; fixed: the rules in turn.
    lesson l = parsed(rules + "order fixed\n");
    pf_randomize(5);
    std::vector<given> fixed = lessonproblems(l);
    ASSERT_EQ(fixed.size(), 16u);
    // With three rules the kinds run 0, 1, 2, 0 and so on; 16 does not divide by 3, so the last
    // problem, i = 15, is the first rule's again.
    for (size_t i = 0; i < fixed.size(); i++)
        EXPECT_EQ(fixed[i].kind, int16_t(i % 3 == 2 ? 2 : i % 3)) << i;

    // Random (the default): the same share of each rule, shuffled, and the
    // same seed gives the same lesson.
    l = parsed(rules + "count 30\n");
    // Holds the sequence of kinds from each run; seed 1 is used twice, so four runs should leave
    // three entries.
    std::set<std::vector<int16_t>> orders;
    for (uint32_t seed : {1u, 2u, 3u, 1u}) {
        pf_randomize(seed);
        std::vector<given> ps = lessonproblems(l);
        ASSERT_EQ(ps.size(), 30u);
        std::map<int16_t, int> per;
        std::vector<int16_t> kinds;
        for (const given& g : ps) {
            per[g.kind]++;
            kinds.push_back(g.kind);
        }
        // 30 problems over three rules are exactly 10 each for every seed: chance decides the
        // order, not the shares.
        EXPECT_EQ(per, (std::map<int16_t, int>{{0, 10}, {1, 10}, {2, 10}}));
        orders.insert(kinds);
    }
    EXPECT_EQ(orders.size(), 3u) << "three seeds, three orders; the fourth repeats the first";
    // The set above compares kinds alone; here the operands must repeat too. The generator is
    // seeded again before each call because drawing a lesson moves it on.
    pf_randomize(2);
    std::vector<given> a = lessonproblems(l);
    pf_randomize(2);
    std::vector<given> b = lessonproblems(l);
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_TRUE(a[i].p1 == b[i].p1 && a[i].p2 == b[i].p2 && a[i].kind == b[i].kind) << i;

    // The smallest and largest counts allowed; the next test has 0 and 1001 refused.
    EXPECT_EQ(lessonproblems(parsed("/ 1-10 2\ncount 1\n")).size(), 1u);
    EXPECT_EQ(lessonproblems(parsed("/ 1-10 2\ncount 1000\n")).size(), 1000u);
}

TEST(lessonrules, badFilesNameTheLineAndTheFault)
{
    struct {
        const char* text;
        int32_t line;
        // Compared in full, so any change of wording must be made here too. Unknown words are
        // quoted up to 24 characters, a 25th turning the rest into '...', and the bytes FF and 01
        // each show as a question mark. Those are escaped in the table because two question marks
        // and a quote would form a trigraph.
        const char* why;
    } cases[] = {
        {"", 0, "no problem rule (+, -, x or /) in the file"},
        {"# only a comment\n\ncount 4\n", 0, "no problem rule (+, -, x or /) in the file"},
        {"+ 1-9 1-9\n* 2 3\ntimes 2-3 4\n", 3, "unknown rule 'times': a line begins with +, -, x, /, count or order"},
        {"+ 1-9\n", 1, "'+' takes two ranges, as in + 2-9 1-10"},
        {"\n\n- 1-9 a-b\n", 3, "'a-b' is not a number or a range such as 2-9"},
        {"+ 1- 2\n", 1, "'1-' is not a number or a range such as 2-9"},
        {"+ -3 2\n", 1, "'-3' is not a number or a range such as 2-9"},
        {"x 9-2 1\n", 1, "the range 9-2 runs backwards"},
        {"+ 100000 1\n", 1, "'100000' is more than 99999"},
        {"+ 1 1-99999999999999999999\n", 1, "'99999999999999999999' is more than 99999"},
        {"+ 1-2 3 negative\n", 1, "'negative' after the ranges: only a - rule takes a word after them"},
        {"- 1-2 3 negative 4\n", 1, "'4' after the ranges: a - rule takes only 'negative'"},
        {"- 1-5 6-9\n", 1,
         "the first number is always below the second, so every difference is below 0 (add 'negative' to allow "
         "that)"},
        {"/ 1-10 0-9\n", 1, "the divisor can be 0: start its range at 1"},
        {"x 99999 99999\n", 1, "the product can reach 9999800001, more than 2147483647"},
        {"+ 1 1\ncount\n", 2, "count takes a whole number from 1 to 1000"},
        {"+ 1 1\ncount 0\n", 2, "count takes a whole number from 1 to 1000"},
        {"+ 1 1\ncount 1001\n", 2, "count takes a whole number from 1 to 1000"},
        {"+ 1 1\ncount 5 6\n", 2, "count takes a whole number from 1 to 1000"},
        {"count 5\n+ 1 1\ncount 6\n", 3, "count is given twice"},
        {"+ 1 1\norder sorted\n", 2, "order takes random or fixed"},
        {"order fixed\norder fixed\n+ 1 1\n", 2, "order is given twice"},
        {"+ 1 1\r\n\xff\x01 2\r\n", 2, "unknown rule '\?\?': a line begins with +, -, x, /, count or order"},
        {"+ 1 1\nabcdefghijklmnopqrstuvwx\n", 2,
         "unknown rule 'abcdefghijklmnopqrstuvwx': a line begins with +, -, x, /, count or order"},
        {"+ 1 1\nabcdefghijklmnopqrstuvwxy\n", 2,
         "unknown rule 'abcdefghijklmnopqrstuvwx...': a line begins with +, -, x, /, count or order"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        lesson l;
        // Starts at a value no case expects, so a parser that left it unset would fail even where
        // the answer is 0.
        int32_t line = -1;
        std::string why;
        EXPECT_FALSE(parselesson(c.text, l, line, why));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(why, c.why);
    }
    // Windows line ends, tabs and trailing comments are no fault.
    lesson l = parsed("\t+\t1-2\t3 # sums\r\n-  5 1-5 negative\r\norder  fixed\r\ncount 3");
    // The last line has no line end, yet its count must still be read.
    EXPECT_EQ(l.rules.size(), 2u);
    EXPECT_TRUE(l.fixed && l.count == 3 && l.rules[1].negative);
}

TEST(lessonrules, aFileAsNotepadSavesItReadsAsIntended)
{
    // A byte-order mark, CR LF line ends, and the signs x and / of UTF-8.
    const lesson l = parsed("\xEF\xBB\xBF# tables\r\n\xC3\x97 6-9 1-10\r\n\xC3\xB7 1-10 6-9\r\ncount 4\r\n");
    // Had the mark not been skipped, the first line would not begin with # and parsing would have
    // failed.
    ASSERT_EQ(l.rules.size(), 2u);
    // The sign is stored as the plain letter, the same as for a rule typed with x.
    EXPECT_EQ(l.rules[0].op, 'x');
    EXPECT_EQ(l.rules[1].op, '/');
    // For a division the second range is the divisor's, here 6-9.
    EXPECT_EQ(l.rules[1].lo2, 6);
    EXPECT_EQ(l.count, 4);
    // A mark anywhere but at the start is no rule.
    lesson bad;
    int32_t line = 0;
    std::string why;
    EXPECT_FALSE(parselesson("x 1 2\n\xEF\xBB\xBFx 1 2\n", bad, line, why));
    EXPECT_EQ(line, 2);
}

namespace {
// The text in UTF-16 with its byte-order mark, each byte of an ASCII text
// one code unit, and `extra` code units (a pair, a lone half) spliced in
// where a '~' stands.
std::string utf16(const std::string& text, bool little, const std::vector<uint16_t>& extra = {})
{
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    auto put = [&](uint16_t u) {
        out += little ? char(u & 0xFF) : char(u >> 8);
        out += little ? char(u >> 8) : char(u & 0xFF);
    };
    for (char c : text)
        if (c == '~')
            for (uint16_t u : extra)
                put(u);
        else
            put(uint8_t(c));
    return out;
}
}  // namespace

TEST(lessonrules, aFileOfAnyEditorReadsAsIntended)
{
    // Dashes an editor puts for a hyphen, in ranges and as the operator:
    // en dash, em dash, minus sign, hyphen.
    lesson l = parsed("\xE2\x80\x93 10\xE2\x80\x94"
                      "99 1\xE2\x88\x92"
                      "99\n+ 1\xE2\x80\x90"
                      "5 2\n");
    ASSERT_EQ(l.rules.size(), 2u);
    EXPECT_EQ(l.rules[0].op, '-');
    EXPECT_EQ(l.rules[0].lo1, 10);
    EXPECT_EQ(l.rules[0].hi1, 99);
    EXPECT_EQ(l.rules[0].hi2, 99);
    EXPECT_EQ(l.rules[1].hi1, 5);

    // UTF-16 of either byte order, as editors save "Unicode", with the
    // signs, CR LF, and a comment holding a pair and lone halves.
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little);
        l = parsed(utf16("# ~\r\nx 6-9 1-10\r\n~ 1-10 6-9\r\ncount 4\r\n", little, {0x00F7}));
        ASSERT_EQ(l.rules.size(), 2u);
        EXPECT_EQ(l.rules[0].op, 'x');
        EXPECT_EQ(l.rules[1].op, '/');
        EXPECT_EQ(l.count, 4);
        EXPECT_EQ(parsed(utf16("# ~\n+ 1 2", little, {0xD83D, 0xDE00, 0xDC00, 0xD800})).rules.size(), 1u);
        std::string odd = utf16("+ 1 2\n", little) + "x";  // an odd last byte
        EXPECT_EQ(parsed(odd).rules.size(), 1u);
    }

    // A fault in UTF-16 names its line as in any file; bytes of 0 without
    // a mark are no text, in one line saying what to do.
    lesson bad;
    int32_t line = 0;
    std::string why;
    EXPECT_FALSE(parselesson(utf16("x 1 2\nx 9-1 2\n", true), bad, line, why));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(why, "the range 9-1 runs backwards");
    EXPECT_FALSE(parselesson(utf16("x 1 2\n", true).substr(2), bad, line, why));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(why, "not a text file: save it as text (UTF-8 or ASCII)");
}

TEST(lessonrules, theJournalsModeNamesTheLessonAndItsLength)
{
    lesson l = parsed("x 1 2\ncount 20\n");
    // The parser is given only the text, so the name is set by hand. Its own brackets and spaces
    // test that the count is read from the last pair.
    l.name = "tables 6-9 (new).txt";
    EXPECT_EQ(lessonmode(l), "lesson tables 6-9 (new).txt (20)");
    const struct {
        std::string mode;
        int32_t count;  // -1: not a lesson's mode of its length
    } cases[] = {
        {lessonmode(l), 20}, {"lesson a.txt (1)", 1},  {"lesson", -1},           {"lesson (5)", -1},
        {"drill", -1},       {"lesson a.txt (0)", -1}, {"lesson a.txt (x)", -1}, {"lesson a.txt (20", -1},
        {"1", -1},           {"lesson a (1001)", -1},
    };
    for (const auto& c : cases) {
        int32_t n = -1;
        // Refused are a mode without a name, a count of 0 or above 1000, one that is no number,
        // and a missing closing bracket. The count is compared only where the mode is accepted.
        EXPECT_EQ(lessoncount(c.mode, n), c.count >= 0) << c.mode;
        if (c.count >= 0) {
            EXPECT_EQ(n, c.count) << c.mode;
        }
    }
}
