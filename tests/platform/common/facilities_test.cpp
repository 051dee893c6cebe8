// Random numbers, reals and memory of the shared platform layer.
#include "platform/platform.h"
#include "platform/testing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Checks a seeded generator, conversion between reals and text, and an allocator with a settable
// limit. The seed and the limit outlive a call, so each randomness test seeds before drawing and
// the memory test lifts its limit at the end.
TEST(randomness, sameSeedSameNumbers)
{
    std::vector<uint32_t> a, b;
    pf_randomize(12345);
    for (int i = 0; i < 50; i++)
        a.push_back(pf_random(1000));
    pf_randomize(12345);
    for (int i = 0; i < 50; i++)
        b.push_back(pf_random(1000));
    EXPECT_EQ(a, b);
    pf_randomize(12346);
    std::vector<uint32_t> c;
    for (int i = 0; i < 50; i++)
        c.push_back(pf_random(1000));
    EXPECT_NE(a, c);
}

TEST(randomness, sequenceIsPinned)
{
    // The generator is part of what a replay reproduces: a change here
    // changes every recorded game.
    pf_randomize(1);
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; i++)
        got.push_back(pf_random(100000));
    EXPECT_EQ(got, (std::vector<uint32_t>{71199, 99446, 12908, 72995, 15314, 37408}));
}

TEST(randomness, uniformOverTheRange)
{
    pf_randomize(7);
    for (uint32_t n : {2u, 3u, 10u, 12000u}) {
        std::vector<int> seen(n, 0);
        // Draws scale with the range, so each value is expected 200 times: 400 draws for 2,
        // 2,400,000 for 12000. The bounds below leave room for chance.
        const int draws = int(n) * 200;
        for (int i = 0; i < draws; i++) {
            uint32_t r = pf_random(n);
            ASSERT_LT(r, n);
            seen[r]++;
        }
        for (uint32_t v = 0; v < n; v++) {
            EXPECT_GT(seen[v], 100) << "value " << v << " of " << n;
            EXPECT_LT(seen[v], 320) << "value " << v << " of " << n;
        }
    }
    EXPECT_EQ(pf_random(1), 0u);
}

TEST(reals, fixedPointAndBack)
{
    char buf[64];
    pf_realtotext(2.5, 9, 2, buf);
    EXPECT_STREQ(buf, "     2.50");
    pf_realtotext(-0.5, 9, 2, buf);
    EXPECT_STREQ(buf, "    -0.50");
    // Twelve characters exceed the width of 9: the width only pads, so no digit is cut.
    pf_realtotext(123456789.25, 9, 2, buf);
    EXPECT_STREQ(buf, "123456789.25");
    struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12},         {"-0", 0},      {".", 0}, {"-.", 0}, {"3.", 3},   {".5", 0.5},
                 {"0007.250", 7.25}, {"-1.5", -1.5}, {"", 0},  {"-", 0},  {"0.1", 0.1}};
    // The comparison is exact: 0.1 must parse to the same double as the literal, while -0 and 0
    // compare equal.
    for (auto& c : cases)
        EXPECT_EQ(pf_texttoreal(c.text), c.value) << c.text;
}

TEST(memory, limitCountsHeldBlocks)
{
    pf_test_memlimit(1000);
    EXPECT_EQ(pf_maxavail(), 1000);
    void* a = pf_getmem(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pf_maxavail(), 400);
    // One byte over the 400 left is refused, and the refusal must use up nothing, since the next
    // request takes all 400.
    EXPECT_EQ(pf_getmem(401), nullptr);
    void* b = pf_getmem(400);
    EXPECT_NE(b, nullptr);
    pf_freemem(a);
    pf_freemem(b);
    EXPECT_EQ(pf_maxavail(), 1000);
    pf_test_memlimit(-1);
    EXPECT_GE(pf_maxavail(), 64000);
}
