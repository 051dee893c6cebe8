// The replay backend's scripts, and the replay program's contract.
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Tests scripts in three stages: the parser by itself, the parsed steps played through pf_readkey,
// and the replay program run whole and judged by its status, output and pictures. keys turns a
// parsed script into one list of numbers: a key step gives its value and another step -1000 less
// its value, so wait:7 becomes -1007 and cannot pass for a key. ticks is shared between the tick
// handler and the wait test, which sets it to 0 first.
std::vector<int32_t> keys(const std::string& text)
{
    std::vector<step> steps;
    std::string bad;
    int line = 0;
    EXPECT_TRUE(parsescript(text, steps, bad, line)) << bad;
    std::vector<int32_t> out;
    for (const step& s : steps)
        out.push_back(s.type == step_key ? s.value : -1000 - s.value);
    return out;
}

int ticks = 0;
void tick() { ticks++; }
}  // namespace

TEST(scripts, tokens)
{
    EXPECT_EQ(keys("\"ab\" Enter  Esc\tBackspace\nTab Space"), (std::vector<int32_t>{97, 98, 13, 27, 8, 9, 32}));
    // Keys without a character are 256 plus the scan code: Up is 256 + 72 = 328, which pf_readkey
    // gives as 0 and then 72.
    EXPECT_EQ(keys("Up Down Left Right Home End PgUp PgDn Ins Del"),
              (std::vector<int32_t>{328, 336, 331, 333, 327, 335, 329, 337, 338, 339}));
    EXPECT_EQ(keys("F1 F10 key:65 key:300 wait:7"), (std::vector<int32_t>{315, 324, 65, 300, -1007}));
    EXPECT_EQ(keys("\"a \\\"b\\\\\" # a comment \"x\"\n\"# no comment\""),
              (std::vector<int32_t>{97, 32, 34, 98, 92, 35, 32, 110, 111, 32, 99, 111, 109, 109, 101, 110, 116}));
    EXPECT_EQ(keys("\"\"  # nothing"), std::vector<int32_t>{});
}

TEST(scripts, unknownTokensNameTheirLine)
{
    struct {
        const char* text;
        const char* token;
        int line;
    } cases[] = {
        {"Enter\n\nenter", "enter", 3}, {"key:0", "key:0", 1},   {"key:512", "key:512", 1},
        {"wait:-1", "wait:-1", 1},      {"wait:", "wait:", 1},   {"shot:../x", "shot:../x", 1},
        {"\"open", "\"open", 1},        {"\"a\"b", "\"a\"b", 1}, {"F11", "F11", 1},
    };
    for (auto& c : cases) {
        std::vector<step> steps;
        std::string bad;
        int line = 0;
        EXPECT_FALSE(parsescript(c.text, steps, bad, line)) << c.text;
        EXPECT_EQ(bad, c.token);
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(scripts, waitRunsTheTickHandler)
{
    ticks = 0;
    pf_tickstart(tick);
    // The ticks of a wait run inside the pf_readkey that gives the key after it: 5 before the a,
    // none before Up, and 3 more before the b, 8 in all.
    ASSERT_EQ(pf_test_script("wait:5 \"a\" wait:0 Up wait:3 \"b\""), 0);
    EXPECT_EQ(pf_readkey(), 'a');
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(pf_readkey(), 0);
    EXPECT_EQ(pf_readkey(), 72);  // the second code comes at once
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(pf_readkey(), 'b');
    EXPECT_EQ(ticks, 8);
    pf_tickstop();
    ASSERT_EQ(pf_test_script("wait:5 \"c\""), 0);
    EXPECT_EQ(pf_readkey(), 'c');
    // With the handler stopped, the wait adds nothing and the key still comes.
    EXPECT_EQ(ticks, 8);
}

TEST(replayprogram, badTokenStopsBeforeTheProgramStarts)
{
    std::string dir = scratchdir();  // no font: the program would end with 1
    runresult r = replay(dir, "Esc\n  Bogus");
    // Status 2 rather than 1 shows that the script was refused before the missing font could
    // matter.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "replay: unknown token 'Bogus' on line 2\n");
    EXPECT_EQ(r.out, "");
}

TEST(replayprogram, badOptions)
{
    std::string dir = gamedir();
    // In turn: a value left out, a seed that is no number, a month 13, a date in another form and
    // an unknown option.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--seed"}, {"--seed", "x"}, {"--date", "2001-13-01"}, {"--date", "5 March"}, {"--frob"}}) {
        runresult r = replay(dir, "Esc", args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage: quorvel-replay"), std::string::npos);
    }
}

TEST(replayprogram, scriptFromFileAndShotsIntoDirectory)
{
    std::string dir = gamedir();
    std::string shots = scratchdir();
    writefile(dir + "/menu.keys", "shot:first Esc\n");
    runresult r = replay(dir, "", {"--shots", shots, "menu.keys"});
    EXPECT_EQ(r.status, 0) << r.err;
    picture p = readpng(shots + "/first.png");
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    // 256 colours of three bytes, so colour i starts at 3 * i, with red, green and blue at + 0, +
    // 1 and + 2.
    ASSERT_EQ(p.palette.size(), 768u);
    EXPECT_EQ(p.palette[3 * 1 + 2], 170);  // index 1 is dark blue
    EXPECT_EQ(p.palette[3 * 27], 162);     // grey 40 -> 162
    EXPECT_EQ(p.palette[3 * 15 + 1], 255);

    // A screenshot that cannot be written (a folder stands in its place)
    // ends the replay there with status 1.
    ASSERT_EQ(mkdir((shots + "/second.png").c_str(), 0755), 0);
    // The shot after the failing one leaves a file only if the replay went on, so its absence
    // shows where it stopped.
    writefile(dir + "/more.keys", "shot:second \"8\" shot:third Esc Esc\n");
    r = replay(dir, "", {"--shots", shots, "more.keys"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "replay: cannot write " + shots + "/second.png\n");
    EXPECT_FALSE(exists(shots + "/third.png"));
}
