// The four number text conversions, on the cases that matter.
#include "quorvel/game/numtext.h"

#include <climits>
#include <gtest/gtest.h>

// Tables pin ltos, ltoh, hextotall and rtos at their limits: each test walks its rows and compares
// result with expected text or number, sharing no state with the others. Negative numbers in
// hexadecimal appear as 32-bit two's complement, so -16 gives FFFFFFF0.
TEST(numtext, wholeNumbersToText)
{
    struct {
        int32_t l;
        const char *dec, *hex;
    } cases[] = {
        {0, "0", "0"},
        {10, "10", "A"},
        {240, "240", "F0"},
        {256, "256", "100"},
        {-1, "-1", "FFFFFFFF"},
        {-16, "-16", "FFFFFFF0"},
        {INT32_MAX, "2147483647", "7FFFFFFF"},
        {INT32_MIN, "-2147483648", "80000000"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ltos(c.l), c.dec);
        EXPECT_EQ(ltoh(c.l), c.hex);
    }
}

// The rows fix the value of unusual characters too: up to '9' it is the code minus 48, above that
// the code minus 55, so "1f" gives 16 + 47 = 63. Overlong text keeps its low 32 bits.
TEST(numtext, hexadecimalTextToNumber)
{
    struct {
        const char* s;
        int32_t want;
    } cases[] = {
        {"", 0},
        {"1F", 31},
        {"100", 256},
        {"7FFFFFFF", INT32_MAX},
        {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},
        {"123456789", 591751049},
        {"1f", 63},
        {"-99999999", -1717986919},
        {" ", -16},
        {"G", 16},
        {":", 3},
        {"@", 9},
        {"a", 42},
        {"f", 47},
        {"Z", 35},
        {"-", -3},
        {"FFFFFFFFF", -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(hextotall(c.s), c.want) << c.s;
}

TEST(numtext, realsToShortText)
{
    struct {
        double r;
        const char* want;
    } cases[] = {
        {3, "3"},
        {2.5, "2.5"},
        {0.25, "0.25"},
        {0.05, "0.05"},
        {3.1, "3.1"},
        {870.25, "870.25"},
        {2.999, "3"},
        {2.994, "2.99"},
        {-1.75, "-1.75"},
        {-0.5, "-0.5"},
        {1234567.5, "1234567.5"},
        {0, "0"},
    };
    for (auto& c : cases)
        EXPECT_EQ(rtos(c.r), c.want) << c.r;
}
