// The journal's lines: code page 437 in UTF-8, times, CSV fields, and the
// reader that skips damaged and cut lines.
#include "quorvel/journal/journal.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
jline sample()
{
    jline l;
    l.time = "2026-03-05T14:07:09+01:00";
    l.game = "2026-03-05T14:06:58+01:00";
    l.mode = '5';
    l.problem = 12;
    l.kind = 5;
    l.difficulty = 5;
    l.question = "x^2 - 8.5x + 18 = 0";
    l.answer = "4;4.5";
    l.typed = "4.5";
    l.ticks = 37;
    l.points = 427;
    l.right = 1;
    l.score = 9034;
    l.player = "ann";
    return l;
}
}  // namespace

TEST(journaltext, codePage437BecomesUtf8)
{
    EXPECT_EQ(cp437utf8("Score: 12"), "Score: 12");
    EXPECT_EQ(cp437utf8("x\xFD"), "x\xC2\xB2");              // superscript two
    EXPECT_EQ(cp437utf8("\x82t\x82"), "\xC3\xA9t\xC3\xA9");  // é
    EXPECT_EQ(cp437utf8("\xDB"), "\xE2\x96\x88");            // full block
    EXPECT_EQ(cp437utf8("\x9E\xFF"), "\xE2\x82\xA7\xC2\xA0");
}

TEST(journaltext, timesCarryTheirOffset)
{
    EXPECT_EQ(isotime(2026, 3, 5, 14, 7, 9, 60), "2026-03-05T14:07:09+01:00");
    EXPECT_EQ(isotime(1999, 12, 31, 23, 59, 59, -210), "1999-12-31T23:59:59-03:30");
    EXPECT_EQ(isotime(2001, 1, 2, 0, 0, 0, 345), "2001-01-02T00:00:00+05:45");
    EXPECT_EQ(isotime(2001, 1, 2, 0, 0, 0, 0), "2001-01-02T00:00:00+00:00");
}

TEST(journaltext, linesAreCsvAndReadBackWhole)
{
    jline l = sample();
    EXPECT_EQ(jrow(l), "2026-03-05T14:07:09+01:00,2026-03-05T14:06:58+01:00,5,12,5,5,x^2 - 8.5x + 18 = 0,4;4.5,4.5,"
                       "37,427,1,9034,ann\r\n");
    // Texts that need quotes, and a line break that would split the line.
    l.mode = "drill, \"slow\"";
    l.typed = "a\rb";
    l.player = "Ann, \"Nan\"";
    std::string row = jrow(l);
    EXPECT_NE(row.find(",\"drill, \"\"slow\"\"\","), std::string::npos) << row;
    EXPECT_EQ(row.find('\r'), row.size() - 2);
    jline back;
    ASSERT_TRUE(jparse(row.substr(0, row.size() - 2), back));
    EXPECT_EQ(back.mode, "drill, \"slow\"");
    EXPECT_EQ(back.typed, "a b");
    EXPECT_EQ(back.score, 9034);
    EXPECT_EQ(back.question, l.question);
    EXPECT_EQ(back.player, l.player);

    // A line of a journal from before the player column reads as before,
    // with no player; one field more than that is no journal line.
    const std::string thirteen = "2026-03-05T14:07:09+01:00,2026-03-05T14:06:58+01:00,5,12,5,5,q,4,4,37,427,1,9034";
    ASSERT_TRUE(jparse(thirteen, back));
    EXPECT_EQ(back.player, "");
    EXPECT_EQ(back.score, 9034);
    EXPECT_FALSE(jparse(thirteen + ",ann,x", back));
}

TEST(journaltext, everyFieldReadsBackAsWritten)
{
    // RFC 4180: a field with a double quote, a comma or a line break is
    // quoted, its quotes doubled. A line break is written as a blank, so
    // that one line stays one record for the reader's recovery of cut lines.
    const std::string cp437name = cp437utf8("\x80\x81\x82\x8E\x94\x99\x9A\x9B\x9C\xA4\xA5\xE0\xE1\xEA\xFB\xFD");
    ASSERT_EQ(cp437name.size(), 33u);  // 16 characters: two bytes each, three of the root sign
    const struct {
        std::string field, written, back;
    } cases[] = {
        {"\"", "\"\"\"\"", "\""},
        {"Ann \"A\"", "\"Ann \"\"A\"\"\"", "Ann \"A\""},
        {",", "\",\"", ","},
        {"\r", " ", " "},
        {"\n", " ", " "},
        {"a\r\nb", "a  b", "a  b"},
        {cp437name, cp437name, cp437name},
        {cp437name + "\"", "\"" + cp437name + "\"\"\"", cp437name + "\""},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.field << '"');
        EXPECT_EQ(csvfield(c.field), c.written);
        jline l = sample();
        l.typed = c.field;
        l.player = c.field;
        const std::string row = jrow(l);
        EXPECT_EQ(row.find_first_of("\r\n"), row.size() - 2);
        jline back;
        ASSERT_TRUE(jparse(row.substr(0, row.size() - 2), back));
        EXPECT_EQ(back.typed, c.back);
        EXPECT_EQ(back.player, c.back);
        EXPECT_EQ(back.ticks, l.ticks);
        EXPECT_EQ(back.score, l.score);
    }
}

TEST(journaltext, aJournalOfBothFormsReadsWholeAndKeepsTheReadersOwnLines)
{
    jline a = sample(), b = sample(), old = sample();
    b.player = "bob";
    old.player = "";
    std::string oldrow = jrow(old);
    oldrow.erase(oldrow.size() - 3, 1);  // no player column at all: 13 fields
    jbook book;
    jparsetext(std::string(journalheadnoplayer) + "\r\n" + oldrow + jrow(a) + jrow(b) + journalhead + jrow(a), book);
    EXPECT_EQ(book.damaged, 0);
    ASSERT_EQ(book.lines.size(), 4u);
    jkeepplayer(book, "ann");
    ASSERT_EQ(book.lines.size(), 3u);
    EXPECT_EQ(book.lines[0].player, "");
    EXPECT_EQ(book.lines[1].player, "ann");
    EXPECT_EQ(book.lines[2].player, "ann");
}

TEST(journaltext, playerNamesAreKeptPrintableAndShort)
{
    const struct {
        std::string given, kept;
    } cases[] = {
        {"ann", "ann"},
        {"  ann lee \t", "ann lee"},
        {"a\nb\x7f", "ab"},
        {std::string(50, 'x'), std::string(40, 'x')},
        {std::string(39, 'x') + "\xC3\xA9", std::string(39, 'x')},  // not cut inside a character
        {" \r ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playername(c.given), c.kept) << c.given;
}

TEST(journaltext, damagedAndCutLinesAreCountedAndSkipped)
{
    const std::string good = jrow(sample());
    std::string line = good.substr(0, good.size() - 2);
    auto with = [&](size_t field, const std::string& value) {
        std::vector<std::string> f;
        csvsplit(line, f);
        f[field] = value;
        std::string s;
        for (size_t k = 0; k < f.size(); k++)
            s += (k ? "," : "") + f[k];
        return s + "\n";
    };
    struct {
        std::string text;
        size_t lines;
        int32_t damaged, cut;
    } cases[] = {
        {"", 0, 0, 0},
        {journalhead, 0, 0, 0},
        {std::string(journalhead) + good + good, 2, 0, 0},
        {line + "\n" + line + "\n", 2, 0, 0},         // line ends without CR
        {good + good.substr(0, 40), 1, 0, 1},         // cut at the end of the file
        {good.substr(0, good.size() - 1), 0, 0, 1},   // only its LF missing
        {good.substr(0, 70) + good + good, 2, 1, 0},  // cut, and the next line written after it
        {good.substr(0, 3) + good, 1, 1, 0},
        {good.substr(0, 26) + good, 1, 1, 0},              // cut after its time
        {line + "\r" + good, 1, 1, 0},                     // cut just before its LF
        {good + "\n\r\n" + good, 2, 0, 0},                 // blank lines
        {with(0, "2026-03-05 14:07:09") + good, 1, 1, 0},  // not our time
        {with(1, "") + good, 1, 1, 0},
        {with(2, "") + good, 1, 1, 0},  // no mode
        {with(3, "12a") + good, 1, 1, 0},
        {with(4, "6") + good, 1, 1, 0},    // no such kind
        {with(9, "301") + good, 1, 1, 0},  // more ticks than are scored
        {with(11, "2") + good, 1, 1, 0},
        {with(12, "99999999999") + good, 1, 1, 0},  // beyond 32 bits
        {with(12, "-") + good, 1, 1, 0},
        {with(6, "\"x^2") + good, 1, 1, 0},  // unbalanced quote
        {with(6, "x\"2") + good, 1, 1, 0},
        {"\x01\x02\xff garbage\n" + good, 1, 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        jbook b;
        jparsetext(c.text, b);
        EXPECT_EQ(b.lines.size(), c.lines);
        EXPECT_EQ(b.damaged, c.damaged);
        EXPECT_EQ(b.cut, c.cut);
        for (const jline& l : b.lines)
            EXPECT_EQ(l.score, 9034);
    }
    jbook none;
    EXPECT_EQ(jload("/nonexistent/QUORVEL.CSV", none), -1);
}

TEST(journaltext, aCutLineEndedBeforeTheNextNeverReadsAsWhole)
{
    // Cut anywhere, a line ended as the writer ends it is damaged, and the
    // next line stands whole: also a line whose fields are quoted, cut
    // inside a quote.
    jline quoted = sample();
    quoted.typed = "4,5 \"or\" so";
    for (const jline& l : {sample(), quoted}) {
        const std::string good = jrow(l);
        for (size_t k = 1; k + 1 < good.size(); k++) {
            SCOPED_TRACE(good.substr(0, k));
            jbook b;
            jparsetext(good.substr(0, k) + journalmend + good, b);
            ASSERT_EQ(b.lines.size(), 1u);
            EXPECT_EQ(b.damaged, 1);
            EXPECT_EQ(b.lines[0].typed, l.typed);
        }
    }
}

TEST(journaltext, readInPiecesAsWhole)
{
    // However the reads fall, across line ends and CR LF pairs, the lines
    // and the counts are those of the whole text.
    const std::string good = jrow(sample());
    const std::string text = std::string(journalhead) + good + good.substr(0, 50) + good + "\r\n" + good + "garbage\n" +
                             good + good.substr(0, 30);
    // Where each line begins in the text: the second runs on from a cut
    // one, which is where its line begins.
    const int64_t h = int64_t(std::strlen(journalhead)), g = int64_t(good.size());
    const std::vector<int64_t> places = {h, h + g, h + 2 * g + 52, h + 3 * g + 60};
    jbook whole;
    jparsetext(text, whole);
    ASSERT_EQ(whole.lines.size(), 4u);
    for (size_t piece = 1; piece <= 9; piece++) {
        SCOPED_TRACE(piece);
        jbook b;
        std::vector<int64_t> begun;
        jreader r{[&b, &begun](jline& l) {
                      b.lines.push_back(l);
                      begun.push_back(b.at);
                  },
                  &b,
                  {},
                  {}};
        for (size_t at = 0; at < text.size(); at += piece)
            jfeed(r, text.data() + at, std::min(piece, text.size() - at));
        jend(r);
        EXPECT_EQ(b.lines.size(), whole.lines.size());
        EXPECT_EQ(b.damaged, whole.damaged);
        EXPECT_EQ(b.cut, whole.cut);
        for (size_t k = 0; k < b.lines.size() && k < whole.lines.size(); k++)
            EXPECT_EQ(jrow(b.lines[k]), jrow(whole.lines[k]));
        EXPECT_EQ(begun, places);
    }
}

TEST(journaltext, everyFieldIsCutToItsBoundAsItIsRead)
{
    // Anyone in a class may write the journal: a field of any length costs
    // the reader its bound, cut between characters; the line still reads.
    const std::string e = "\xC3\xA9";  // é, two bytes
    const std::string huge(3 << 20, 'x');
    struct {
        const char* what;
        std::string jline::*field;
        std::string value, kept;
    } cases[] = {
        {"player", &jline::player, huge, std::string(40, 'x')},
        {"player, cut before a character", &jline::player, std::string(39, 'x') + e + huge, std::string(39, 'x')},
        {"question", &jline::question, "\"" + huge, "\"" + std::string(63, 'x')},
        {"answer", &jline::answer, huge, std::string(64, 'x')},
        {"typed", &jline::typed, e + huge, e + std::string(62, 'x')},
        {"mode", &jline::mode, huge, std::string(300, 'x')},
        {"player at its bound", &jline::player, std::string(38, 'x') + e, std::string(38, 'x') + e},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jline l = sample();
        l.*c.field = c.value;
        const std::string text = jrow(l) + jrow(sample());
        jbook b;
        jreader r{[&b](jline& x) { b.lines.push_back(x); }, &b, {}, {}};
        for (size_t at = 0; at < text.size(); at += 4096) {
            jfeed(r, text.data() + at, std::min<size_t>(4096, text.size() - at));
            for (const std::string& f : r.part.fields)
                ASSERT_LE(f.size(), 301u) << "no more of a field is held than its bound and a byte";
            ASSERT_LE(r.part.raw.size(), jrawmax);
        }
        jend(r);
        EXPECT_EQ(b.damaged, 0);
        ASSERT_EQ(b.lines.size(), 2u);
        EXPECT_EQ(b.lines[0].*c.field, c.kept);
        l.*c.field = c.kept;
        EXPECT_EQ(jrow(b.lines[0]), jrow(l));
        EXPECT_EQ(jrow(b.lines[1]), jrow(sample()));
    }
    // A number of more digits than any that reads is no number, however it
    // begins; one of 24 digits reads.
    for (const auto& [digits, reads] : std::vector<std::pair<std::string, bool>>{{std::string(23, '0') + "7", true},
                                                                                 {std::string(24, '0') + "7", false},
                                                                                 {std::string(1 << 20, '0'), false}}) {
        jline l = sample();
        std::string row = jrow(l);
        row.replace(row.find(",37,"), 4, "," + digits + ",");
        jbook b;
        jparsetext(row, b);
        EXPECT_EQ(b.lines.size(), reads ? 1u : 0u) << digits.size();
        EXPECT_EQ(b.damaged, reads ? 0 : 1);
    }
}
