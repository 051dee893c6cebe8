// The line input field: which keys each mode takes, the two limits,
// Backspace and Enter, and what the field shows while it waits and after.
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {
// The font "INP", 24 x 10, spacing 1, in the game's four greys:
//   33-126   2 pixels wide, all value 1 (grey 18), at column 0
//   a-z      1 pixel wide, value 1, at column 0 (so "a" and "A" differ)
//   W        12 pixels wide, all value 2 (grey 21), at column 2
//   219      the cursor block, 4 pixels wide, all value 4 (grey 27), at column 14
//   space    3 pixels wide, transparent, at column 18
//   others   width 0
void writeinpfont()
{
    std::vector<uint8_t> sheet(24 * 10, 0);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 2; x++)
            sheet[size_t(y * 24 + x)] = 1;
        for (int x = 2; x < 14; x++)
            sheet[size_t(y * 24 + x)] = 2;
        for (int x = 14; x < 18; x++)
            sheet[size_t(y * 24 + x)] = 4;
    }
    std::string m;
    for (int c = 0; c < 256; c++) {
        int col = 0, width = 0;
        if (c >= 33 && c <= 126)
            width = c >= 'a' && c <= 'z' ? 1 : 2;
        if (c == 'W') {
            col = 2;
            width = 12;
        }
        if (c == 219) {
            col = 14;
            width = 4;
        }
        if (c == 32) {
            col = 18;
            width = 3;
        }
        m += std::to_string(col) + " 0 " + std::to_string(width) + "\n";
    }
    m += "10 1\n";
    writefile("INP.BMP", fixturebmp(24, 10, sheet));
    writefile("INP.BMX", m);
}

const std::string block(1, char(219));

// The tick handler of these tests: at every tick (a wait:1 in the script,
// which runs inside the key wait) it copies the screen and then paints a
// marker pixel, so the next copy tells whether anything redrew that pixel.
std::vector<std::vector<uint8_t>> snaps;
int16_t markx = 118, marky = 50;
const uint8_t marker = 200;

void snapandmark()
{
    snaps.emplace_back(pf_screen(), pf_screen() + 64000);
    pf_screen()[marky * 320 + markx] = marker;
}

std::vector<uint8_t> screencopy() { return std::vector<uint8_t>(pf_screen(), pf_screen() + 64000); }

class lineinput : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(scratchdir().c_str()), 0);
        cleanupvga();
        setgmode(19);
        for (uint8_t i = 0; i < 4; i++)
            setfontcol(i, fontgreys[i]);
        writeinpfont();
        ASSERT_EQ(initfont("INP", 0), 0);
        snaps.clear();
        markx = 118;
        marky = 50;
        pf_tickstart(snapandmark);
    }
    void TearDown() override
    {
        pf_tickstop();
        closefont(0);
    }

    // Runs intext at (x, y) on the keys of `script` and an Enter. A spare
    // Enter follows, so that a field that does not end on the first one
    // shows as a failure here rather than as the end of the key supply.
    static std::string type(const std::string& script, int16_t maxc, int16_t maxx, uint8_t mode, int16_t x = 20,
                            int16_t y = 50)
    {
        EXPECT_EQ(pf_test_script((script + " Enter Enter").c_str()), 0) << script;
        setkoord(x, y);
        std::string t = intext(maxc, maxx, 1, mode);
        EXPECT_EQ(pf_test_scriptleft(), 1) << "the field did not end on the first Enter: " << script;
        return t;
    }

    // The screen as it should be: cleared, the field filled in colour 1 and
    // `text` drawn at its origin.
    static std::vector<uint8_t> expected(int16_t x, int16_t y, int16_t maxx, const std::string& text)
    {
        std::vector<uint8_t> keep = screencopy();
        clr(0);
        box(x, y, int16_t(x + maxx - 1), int16_t(y + 9), 1);
        setkoord(x, y);
        gprintf(text);
        std::vector<uint8_t> want = screencopy();
        std::memcpy(pf_screen(), keep.data(), 64000);
        return want;
    }

    static uint8_t px(const std::vector<uint8_t>& s, int x, int y) { return s[size_t(y * 320 + x)]; }
};
}  // namespace

TEST(legal, eachModeAcceptsItsKeys)
{
    // key, then whether modes 0 (numeric), 1 (text), 2 (hexadecimal) and 3 (no such mode) accept it
    struct {
        int16_t key;
        int m0, m1, m2, m3;
    } cases[] = {
        {8, 1, 1, 1, 1},   {13, 1, 1, 1, 1},  {27, 0, 0, 0, 0},  {9, 0, 0, 0, 0},   {0, 0, 0, 0, 0},
        {31, 0, 0, 0, 0},  {32, 0, 1, 0, 0},  {43, 0, 1, 0, 0},  {44, 0, 1, 0, 0},  {45, 1, 1, 0, 0},
        {46, 1, 1, 0, 0},  {47, 0, 1, 0, 0},  {48, 1, 1, 1, 0},  {57, 1, 1, 1, 0},  {58, 0, 1, 0, 0},
        {64, 0, 1, 0, 0},  {65, 0, 1, 1, 0},  {70, 0, 1, 1, 0},  {71, 0, 1, 0, 0},  {96, 0, 1, 0, 0},
        {97, 0, 1, 1, 0},  {102, 0, 1, 1, 0}, {103, 0, 1, 0, 0}, {127, 0, 1, 0, 0}, {128, 0, 1, 0, 0},
        {219, 0, 1, 0, 0}, {255, 0, 1, 0, 0}, {256, 0, 0, 0, 0}, {315, 0, 0, 0, 0}, {328, 0, 0, 0, 0},
        {264, 0, 0, 0, 0}, {269, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(legal(c.key, 0), c.m0) << "numeric, key " << c.key;
        EXPECT_EQ(legal(c.key, 1), c.m1) << "text, key " << c.key;
        EXPECT_EQ(legal(c.key, 2), c.m2) << "hexadecimal, key " << c.key;
        EXPECT_EQ(legal(c.key, 3), c.m3) << "mode 3, key " << c.key;
        EXPECT_EQ(legal(c.key, 255), c.m3) << "mode 255, key " << c.key;
    }
    for (int16_t k = 0; k < 300; k++)
        EXPECT_EQ(legal(k, 1), k == 8 || k == 13 || (k >= 32 && k <= 255)) << "text, key " << k;
}

TEST_F(lineinput, keptTextFollowsTheModeAndBackspace)
{
    struct {
        uint8_t mode;
        const char* script;
        const char* want;
    } cases[] = {
        {0, "\"12\" \"a\" \":\" \"+\" Space Esc Tab Up F1 \"-3.4-.\"", "12-3.4-."},
        {2, "\"1aFf\" \"g\" \"G\" \"-\" \".\" Del F10 Esc \"09bcde\"", "1AFF09BCDE"},
        {1, "\"Hi there!\" key:127 key:200 key:255 Tab Esc key:31 Up F2", "Hi there!\x7f\xc8\xff"},
        {3, "\"123\" Space \"a\"", ""},
        {1, "\"abc\" Backspace", "ab"},
        {1, "Backspace Backspace \"x\"", "x"},
        {1, "\"ab\" Backspace Backspace Backspace \"c\"", "c"},
        {0, "", ""},
        {2, "Backspace", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(type(c.script, 32, 300, c.mode), c.want) << c.script;
}

TEST_F(lineinput, theLeavableFieldIsLeftByEscAtAnEmptyFieldOnly)
{
    // The script's keys, then a spare Enter and an "x": an ended field
    // leaves both unread, a field left by Esc leaves what follows the Esc.
    struct {
        const char* script;
        bool entered;
        const char* want;
        int left;  // keys the field left unread
    } cases[] = {
        {"Esc", false, "", 2},
        {"Esc \"5\" Enter", false, "", 4},
        {"\"12\" Esc Enter", true, "12", 2},
        {"\"12\" Esc Backspace Esc \"3\" Enter", true, "13", 2},
        {"\"12\" Backspace Backspace Esc", false, "", 2},
        {"Tab Up Esc", false, "", 2},
        {"\"7\" Enter", true, "7", 2},
        {"Enter", true, "", 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(pf_test_script((std::string(c.script) + " Enter \"x\"").c_str()), 0);
        setkoord(20, 50);
        std::string t = "unset";
        EXPECT_EQ(leavabletext(10, 100, 1, 0, &t), c.entered);
        EXPECT_EQ(t, c.want);
        EXPECT_EQ(pf_test_scriptleft(), c.left);
    }
    // intext itself has no way out: Esc at its empty field is refused.
    EXPECT_EQ(type("Esc \"4\" Esc", 10, 100, 0), "4");
}

TEST_F(lineinput, characterLimitHoldsHoweverNarrowTheCharacters)
{
    // Code 200 has width 0 in INP: only the count can stop it.
    std::string zero;
    for (int i = 0; i < 11; i++)
        zero += "key:200 ";
    EXPECT_EQ(type(zero, 10, 100, 1), std::string(10, char(200)));
    EXPECT_EQ(type("\"12345678901\"", 10, 100, 0), "1234567890");
    EXPECT_EQ(type("\"12345678901\" Backspace \"x\"", 10, 100, 1), "123456789x");
}

TEST_F(lineinput, widthLimitLooksAtTheTextBeforeTheNewCharacter)
{
    // A W advances 13 pixels and the block 5: the k-th W (from 0) is taken
    // while 5 + 13k < 300, so 23 of them, long before 32 characters.
    std::string ws;
    for (int i = 0; i < 40; i++)
        ws += "\"W\" ";
    std::string t = type(ws, 32, 300, 1, 0, 0);
    EXPECT_EQ(t, std::string(23, 'W'));
    EXPECT_GE(lenstr(block) + lenstr(t), 300);
    EXPECT_LT(lenstr(block) + lenstr(t.substr(1)), 300);
    // The last block stood at 299-302, one character past the field; the
    // fill after Enter covers only up to 299, so 300-302 keep the block.
    std::vector<uint8_t> s = screencopy();
    EXPECT_EQ(px(s, 298, 0), 1);
    EXPECT_EQ(px(s, 299, 0), 1);
    for (int x = 300; x <= 302; x++)
        EXPECT_EQ(px(s, x, 5), 27) << x;
    EXPECT_EQ(px(s, 303, 0), 0);
    EXPECT_EQ(px(s, 0, 10), 0);

    // A narrow character after the width is used up is refused too.
    EXPECT_EQ(type(ws + "\"1\"", 32, 300, 1, 0, 0), std::string(23, 'W'));
}

TEST_F(lineinput, fieldShowsTheTextWithTheBlockWhileWaitingAndASpaceAfterEnter)
{
    EXPECT_EQ(type("wait:1 \"W\" \"!\" wait:1", 10, 100, 1), "W!");
    const int16_t endx = posonx, endy = posony;
    ASSERT_EQ(snaps.size(), 2u);

    // Before the first key: an empty field with the block at its start.
    EXPECT_EQ(snaps[0], expected(20, 50, 100, block));
    EXPECT_EQ(px(snaps[0], 20, 50), 27);
    EXPECT_EQ(px(snaps[0], 23, 59), 27);
    EXPECT_EQ(px(snaps[0], 24, 50), 1);

    // W at 20-31, "!" at 33-34, the block at 36-39; the field fills 20-119
    // by 50-59 and nothing around it.
    const std::vector<uint8_t>& w = snaps[1];
    EXPECT_EQ(w, expected(20, 50, 100, "W!" + block));
    EXPECT_EQ(px(w, 20, 50), 21);
    EXPECT_EQ(px(w, 32, 50), 1);
    EXPECT_EQ(px(w, 33, 55), 18);
    for (int x = 36; x <= 39; x++)
        EXPECT_EQ(px(w, x, 59), 27) << x;
    EXPECT_EQ(px(w, 40, 50), 1);
    EXPECT_EQ(px(w, 119, 59), 1);
    EXPECT_EQ(px(w, 120, 50), 0);
    EXPECT_EQ(px(w, 19, 50), 0);
    EXPECT_EQ(px(w, 20, 49), 0);
    EXPECT_EQ(px(w, 20, 60), 0);

    // After Enter: the text and a space, no block; the cursor after the space.
    std::vector<uint8_t> done = screencopy();
    EXPECT_EQ(done, expected(20, 50, 100, "W! "));
    EXPECT_EQ(px(done, 36, 55), 1);
    EXPECT_EQ(endx, 20 + 13 + 3 + 4);
    EXPECT_EQ(endy, 50);
}

TEST_F(lineinput, hexadecimalModeShowsSmallLettersAsCapitals)
{
    EXPECT_EQ(type("\"a\" wait:1 \"f\"", 10, 100, 2), "AF");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0], expected(20, 50, 100, "A" + block));
    EXPECT_NE(snaps[0], expected(20, 50, 100, "a" + block));
}

TEST_F(lineinput, onlyAcceptedKeysRedrawTheField)
{
    // Each wait:1 copies the screen and then marks a pixel of the field's
    // fill; the next copy shows whether the keys in between redrew it.
    EXPECT_EQ(type("wait:1 Backspace wait:1 \"12\" wait:1 Esc Tab Up F1 \"x\" \"+\" key:300 wait:1 "
                   "\"3\" wait:1",
                   2, 100, 0),
              "12");
    ASSERT_EQ(snaps.size(), 5u);
    const std::vector<uint8_t> twelve = expected(20, 50, 100, "12" + block);
    EXPECT_EQ(snaps[0], expected(20, 50, 100, block));
    EXPECT_EQ(snaps[1], snaps[0]) << "Backspace on an empty field redraws it";
    EXPECT_EQ(snaps[2], twelve);
    EXPECT_EQ(px(snaps[2], markx, marky), 1);

    // Refused keys: the marker is the one pixel that differs.
    std::vector<uint8_t> marked = twelve;
    marked[size_t(marky * 320 + markx)] = marker;
    EXPECT_EQ(snaps[3], marked) << "a refused key redrew the field";

    // "3" is accepted but over the limit of 2: the field is redrawn unchanged.
    EXPECT_EQ(snaps[4], twelve) << "an accepted key over the limit did not redraw the field";
}
