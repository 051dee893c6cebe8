// One problem: the numbers drawn for each kind, the screen that shows it,
// and the reading, timing and scoring of its answer.
#include "tests/quorvel/game/play.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

// Running minimum and maximum of the values seen. The two start crossed over, min at the largest
// int32_t and max at the smallest, so the first see() sets both; before that min is greater than
// max and the spread means nothing.
struct spread {
    int32_t min = INT32_MAX, max = INT32_MIN;
    void see(int32_t v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

// Sets the game's globals and draws one problem, which the caller reads back from p1 to p5, t1 and
// t2. Seeding right before makeproblem() ties the draw to this seed and not to whatever was drawn
// earlier. The kind, level and base stay set afterwards.
void generate(int16_t kind, int16_t level, int16_t base, uint32_t seed)
{
    regneart = kind;
    diff = level;
    heks = base;
    pf_randomize(seed);
    makeproblem();
}

}  // namespace

TEST(generation, arithmeticOperandsCoverTheirRanges)
{
    // Kinds 0-2 draw p1 and p2; division draws the divisor p2 and the
    // quotient p3, and p1 is their product.
    struct {
        int16_t kind, heks, diff;
        // Inclusive ranges of the two drawn numbers. In subtraction the second range lies 2 below
        // the first at both ends, for example 2 to 11 and 0 to 9 at diff 0. In multiplication and
        // division the second range starts at 0 in decimal but at 1 in hexadecimal.
        int32_t lo1, hi1, lo2, hi2;
    } cases[] = {
        {0, 0, 0, 2, 11, 2, 11},
        {1, 0, 0, 2, 11, 0, 9},
        {2, 0, 0, 1, 5, 0, 4},
        {3, 0, 0, 1, 5, 0, 4},
        {0, 0, 7, 16, 315, 16, 315},
        {1, 0, 7, 16, 315, 14, 313},
        {2, 0, 7, 1, 20, 0, 19},
        {3, 0, 7, 1, 20, 0, 19},
        {0, 0, 14, 30, 12029, 30, 12029},
        {1, 0, 14, 30, 12029, 28, 12027},
        {2, 0, 14, 1, 175, 0, 174},
        {3, 0, 14, 1, 175, 0, 174},
        {0, 1, 4, 10, 89, 10, 89},
        {1, 1, 4, 10, 89, 8, 87},
        {2, 1, 4, 1, 15, 1, 15},
        {3, 1, 4, 1, 15, 1, 15},
        {2, 1, 14, 1, 175, 1, 175},
        {3, 1, 14, 1, 175, 1, 175},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " heks " << c.heks << " diff " << c.diff);
        spread a, b;
        for (uint32_t seed = 0; seed < 3000; seed++) {
            generate(c.kind, c.diff, c.heks, seed);
            // Division is measured on its divisor and quotient, since p1 is only their product:
            // divisor 14 and quotient 15 give p1 = 210. The divisor's range starts at 1, so it is
            // never 0.
            int32_t first = c.kind == 3 ? p2 : p1, second = c.kind == 3 ? p3 : p2;
            a.see(first);
            b.see(second);
            switch (c.kind) {
            case 0: ASSERT_EQ(p3, p1 + p2); break;
            case 1: ASSERT_EQ(p3, p1 - p2); break;
            case 2: ASSERT_EQ(p3, p1 * p2); break;
            case 3: ASSERT_EQ(p1, p2 * p3); break;
            }
            if (c.heks == 1) {
                // A result of 0 is ruled out only for multiplication and division; 9 - 9 remains a
                // valid hexadecimal problem.
                ASSERT_TRUE(p1 != 0 && p2 != 0 && (c.kind < 2 || p3 != 0)) << "a zero in hexadecimal";
            }
        }
        // Every draw inside the range; its ends reached or nearly so.
        EXPECT_GE(a.min, c.lo1);
        EXPECT_LE(a.max, c.hi1);
        EXPECT_GE(b.min, c.lo2);
        EXPECT_LE(b.max, c.hi2);
        // The slack is a fiftieth of the range in whole numbers. For 2 to 11 it is 9 / 50 = 0, so
        // both ends must really be drawn; for 30 to 12029 it is 239, so the smallest draw may be
        // as high as 269 and the largest as low as 11790.
        EXPECT_LE(a.min, c.lo1 + (c.hi1 - c.lo1) / 50);
        EXPECT_GE(a.max, c.hi1 - (c.hi1 - c.lo1) / 50);
        EXPECT_LE(b.min, c.lo2 + (c.hi2 - c.lo2) / 50);
        EXPECT_GE(b.max, c.hi2 - (c.hi2 - c.lo2) / 50);
    }
}

// Counts negative and zero differences over 1500 seeds for each level and base. Negative ones must
// turn up in decimal above level 3 and nowhere else; a hexadecimal answer field refuses the minus,
// so such an answer could not be typed. Zeros are required up to level 3 in both bases and left
// unchecked above it.
TEST(generation, subtractionIsNeverNegativeUpToDifficultyThreeNorInHexadecimal)
{
    for (int16_t level = 0; level <= 14; level++)
        for (int16_t base = 0; base <= 1; base++) {
            int negatives = 0, zeros = 0;
            for (uint32_t seed = 0; seed < 1500; seed++) {
                generate(1, level, base, seed);
                negatives += p3 < 0;
                zeros += p3 == 0;
            }
            bool mayfall = level > 3 && base == 0;
            if (mayfall) {
                EXPECT_GT(negatives, 0) << "diff " << level;
            } else {
                EXPECT_EQ(negatives, 0) << "diff " << level << " heks " << base;
            }
            if (level <= 3) {
                EXPECT_GT(zeros, 0) << "a difference of 0 is allowed, diff " << level;
            }
        }
}

TEST(generation, drawsWhatTheGeneratorGaveOnceRecorded)
{
    // The numbers the game drew for these seeds when they were recorded: a
    // change of the draws' order, of a range or of the generator changes
    // every replayed game.
    const struct {
        uint32_t seed;
        // The values handed to generate(), followed by the numbers it must leave behind. Numbers
        // that a kind does not use are expected to be 0.
        int16_t kind, diff, heks;
        int32_t p1, p2, p3, p4, p5;
        double t1, t2;
    } rows[] = {
        {3, 0, 2, 0, 19, 20, 39, 0, 0, 0, 0},
        {99, 0, 2, 0, 13, 25, 38, 0, 0, 0, 0},
        {123456, 0, 2, 0, 9, 34, 43, 0, 0, 0, 0},
        {3, 1, 6, 0, 187, 196, -9, 0, 0, 0, 0},
        {99, 1, 6, 0, 61, 191, -130, 0, 0, 0, 0},
        {123456, 1, 6, 0, 157, 170, -13, 0, 0, 0, 0},
        {3, 1, 2, 1, 19, 18, 1, 0, 0, 0, 0},
        {99, 1, 2, 1, 21, 4, 17, 0, 0, 0, 0},
        {123456, 1, 2, 1, 24, 23, 1, 0, 0, 0, 0},
        {3, 2, 14, 0, 124, 159, 19716, 0, 0, 0, 0},
        {99, 2, 14, 0, 48, 4, 192, 0, 0, 0, 0},
        {123456, 2, 14, 0, 19, 158, 3002, 0, 0, 0, 0},
        {3, 3, 5, 1, 210, 14, 15, 0, 0, 0, 0},
        {99, 3, 5, 1, 40, 8, 5, 0, 0, 0, 0},
        {123456, 3, 5, 1, 56, 4, 14, 0, 0, 0, 0},
        {3, 4, 3, 0, 7, 8, -4, 6, 4, 0, 0},
        {99, 4, 3, 0, 10, 9, 4, 9, 13, 0, 0},
        {123456, 4, 3, 0, 11, 7, -3, 12, 10, 0, 0},
        {3, 4, 500, 0, 430, 1860, -16, 350, 580, 0, 0},
        {99, 4, 500, 0, 1694, 342, 4, 1307, 1890, 0, 0},
        {123456, 4, 500, 0, 743, 238, -120, 754, 1558, 0, 0},
        {3, 5, 3, 0, 0, 0, 0, 0, 0, 6.5, 7},
        {99, 5, 3, 0, 0, 0, 0, 0, 0, 3.5, 6.5},
        {123456, 5, 3, 0, 0, 0, 0, 0, 0, 6.5, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "seed " << r.seed << " kind " << r.kind << " diff " << r.diff << " heks "
                                        << r.heks);
        // Cleared before each draw so that the zeros in a row do not depend on what an earlier row
        // or test left. The quadratic rows, for instance, come after linear ones that fill p1 to
        // p5.
        p1 = p2 = p3 = p4 = p5 = 0;
        t1 = t2 = 0;
        generate(r.kind, r.diff, r.heks, r.seed);
        EXPECT_EQ(p1, r.p1);
        EXPECT_EQ(p2, r.p2);
        EXPECT_EQ(p3, r.p3);
        EXPECT_EQ(p4, r.p4);
        EXPECT_EQ(p5, r.p5);
        // Comparing doubles exactly is sound here: the roots are multiples of 0.5, which binary
        // floating point holds without rounding.
        EXPECT_EQ(t1, r.t1);
        EXPECT_EQ(t2, r.t2);
    }
}

// The equation is p1 x + p2 = p4 x + p5 with p3 as its solution. The levels run from the lowest to
// the highest an int16_t holds, to catch a range that overflows on the way.
TEST(generation, linearEquationsHaveAWholeNonZeroSolution)
{
    for (int16_t level : std::initializer_list<int16_t>{0, 1, 5, 100, 32767}) {
        SCOPED_TRACE(testing::Message() << "diff " << level);
        // Largest number an equation may contain: 2 at level 0, 22 at level 5 and 131070 at level
        // 32767.
        const int64_t top = 4 * int64_t(level) + 2;
        spread all;
        std::set<int32_t> solutions;
        for (uint32_t seed = 0; seed < 800; seed++) {
            generate(4, level, 0, seed);
            for (int32_t v : {p1, p2, p4, p5}) {
                ASSERT_GE(v, 1);
                ASSERT_LE(v, top);
                all.see(v);
            }
            // With equal factors x would cancel out, and with equal constants the solution would
            // be 0, so both pairs must differ.
            ASSERT_NE(p1, p4);
            ASSERT_NE(p2, p5);
            ASSERT_NE(p3, 0);
            // Puts the solution back into both sides: 7x + 8 = 6x + 4 with x = -4 gives -20 on
            // each. The products need 64 bits, because at the top level a factor and a solution
            // can both pass 100000.
            ASSERT_EQ(int64_t(p1) * p3 + p2, int64_t(p4) * p3 + p5);
            ASSERT_EQ(q, double(p3));
            solutions.insert(p3);
            // Only 1 and 2 can be drawn at level 0, and each pair must differ, so both pairs hold
            // one of each. The solution (p5 - p2) / (p1 - p4) is then 1 or -1.
            if (level == 0) {
                ASSERT_EQ(std::set<int32_t>({p1, p4}), std::set<int32_t>({1, 2}));
                ASSERT_EQ(std::set<int32_t>({p2, p5}), std::set<int32_t>({1, 2}));
            }
        }
        if (level == 0) {
            EXPECT_EQ(solutions, std::set<int32_t>({-1, 1}));
        }
        // The range is worked out in 32 bits: at the top difficulty the
        // numbers reach well past what 16 bits hold.
        EXPECT_GE(all.max, top - top / 50);
    }
}

// The equation shows the sum and the product of the roots as its coefficients. At level 0 the
// roots are 1 or 1.5, which leaves three possible sums and three products, and 500 seeds must
// bring up all of them.
TEST(generation, quadraticRootsAndShownCoefficients)
{
    std::set<double> sums, products;
    for (uint32_t seed = 0; seed < 500; seed++) {
        generate(5, 0, 0, seed);
        sums.insert(t1 + t2);
        products.insert(t1 * t2);
    }
    EXPECT_EQ(sums, std::set<double>({2, 2.5, 3}));
    EXPECT_EQ(products, std::set<double>({1, 1.5, 2.25}));

    for (int16_t level : std::initializer_list<int16_t>{3, 32767}) {
        std::set<double> roots;
        for (uint32_t seed = 0; seed < 2000; seed++) {
            generate(5, level, 0, seed);
            for (double t : {t1, t2}) {
                ASSERT_EQ(t * 2, double(int64_t(t * 2))) << "a multiple of 0.5";
                ASSERT_GE(t, 1);
                // The largest root is 7.5 at level 3 and 65535.5 at level 32767.
                ASSERT_LE(t, 2 * double(level) + 1.5);
                roots.insert(t);
            }
        }
        if (level == 3) {
            EXPECT_EQ(roots.size(), 14u);  // 1, 1.5, ..., 7.5: every one of them
        } else {
            // The set is sorted, so its last element is the largest root. A level cut short or
            // wrapped on the way to the range would keep the roots well below this.
            EXPECT_GT(*roots.rbegin(), 65000.0);
        }
    }
}

TEST(generation, stateOutsideTheGameRangesStillGivesValidProblems)
{
    // The game never leaves diff 0-14 in the arithmetic kinds nor goes below
    // 0 in the equations; a state set from outside is held to those ranges.
    for (uint32_t seed = 0; seed < 300; seed++) {
        // A level below 0 must draw from the ranges of level 0, here 2 to 11 for both operands.
        generate(0, -7, 0, seed);
        ASSERT_TRUE(p1 >= 2 && p1 <= 11 && p2 >= 2 && p2 <= 11);
        // A level above 14 must draw from the ranges of level 14, here 1 to 175 and 0 to 174.
        generate(2, 400, 0, seed);
        ASSERT_TRUE(p1 >= 1 && p1 <= 175 && p2 >= 0 && p2 <= 174);
        generate(4, -32768, 0, seed);
        ASSERT_TRUE(p1 >= 1 && p1 <= 2 && p3 != 0);
        generate(5, -1, 0, seed);
        ASSERT_TRUE(t1 >= 1 && t1 <= 1.5);
    }
}

// ---- the screen of a problem ------------------------------------------------

using problemscreen = gameplay;

// Checks each kind's screen twice: first that only the two bands changed, then that the whole
// picture equals one built here from boxes and separate texts. The globals are set by hand,
// without makeproblem(), so the texts are known in advance.
TEST_F(problemscreen, drawsHeadingProblemStatusAndPromptInTheirBands)
{
    struct {
        int16_t kind, heks;
        int32_t a, b, c, d;  // p1, p2, p4, p5
        // The line shows r1 + r2 and r1 * r2: roots 1.5 and 1 give 2.5 and 1.5. The last case,
        // 65535.5 twice, gives 131071 and 4294901760.25, more than a signed 32-bit number holds.
        double r1, r2;       // t1, t2
        const char* line;
        const char* prompt;
    } cases[] = {
        {0, 0, 250, 37, 0, 0, 0, 0, "250 + 37", "=        "},
        {1, 0, 11, 4, 0, 0, 0, 0, "11 - 4", "=        "},
        {2, 0, 12, 0, 0, 0, 0, 0, "12 * 0", "=        "},
        {3, 0, 42, 6, 0, 0, 0, 0, "42 / 6", "=        "},
        {2, 1, 255, 26, 0, 0, 0, 0, "FF * 1A", "=        "},
        {3, 1, 78, 26, 0, 0, 0, 0, "4E / 1A", "=        "},
        {4, 0, 1, 2, 2, 1, 0, 0, "1x + 2 = 2x + 1", "x =        "},
        {5, 0, 0, 0, 0, 0, 1.5, 1, "x\xFD - 2.5x + 1.5 = 0", "x =        "},
        {5, 0, 0, 0, 0, 0, 1.5, 1.5, "x\xFD - 3x + 2.25 = 0", "x =        "},
        {5, 0, 0, 0, 0, 0, 65535.5, 65535.5, "x\xFD - 131071x + 4294901760.25 = 0", "x =        "},
    };
    // The expected screen is drawn with the same font, so a missing character would be missing
    // from both pictures and the comparison could not tell.
    ASSERT_GT(lenstr("\xFD"), 0) << "the font has the superscript two";
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        regneart = c.kind;
        heks = c.heks;
        prob = 16;
        desc = "easy level";
        score = 16480;
        miss = 3;
        diff = 32767;
        p1 = c.a, p2 = c.b, p4 = c.c, p5 = c.d, t1 = c.r1, t2 = c.r2;
        // Leftovers of an earlier clock, which showproblem() must replace with 300 and 0.
        teller = -4000;
        negative = 9;
        // Fills the screen with a colour that is neither 0 nor the band colour 1, so that a stray
        // pixel outside the bands shows up.
        clr(7);
        showproblem();
        EXPECT_EQ(teller, 300) << "the clock starts";
        EXPECT_EQ(negative, 0);
        EXPECT_EQ(posony, 60);
        EXPECT_EQ(posonx, 100 + lenstr(c.prompt)) << "the answer opens after the prompt";
        // A copy, because the screen is cleared and drawn again below for the comparison.
        std::vector<uint8_t> shown(pf_screen(), pf_screen() + 64000);

        // Outside the two bands nothing is touched; inside only the band
        // colour and the greys of the text.
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                uint8_t v = shown[size_t(y * 320 + x)];
                if (y >= 40 && y <= 69)
                    ASSERT_TRUE(v == 1 || isgrey(v)) << x << "," << y;
                else if (y >= 90 && y <= 99)
                    ASSERT_TRUE(v == 0 || isgrey(v)) << x << "," << y;
                else
                    ASSERT_EQ(v, 7) << x << "," << y;
            }

        // The same texts drawn one by one at their rows give the same screen.
        clr(7);
        // The boxes come first, since they would paint over the texts.
        box(0, 40, 319, 69, 1);
        box(0, 90, 319, 99, 0);
        setkoord(0, 40);
        gprintf("Problem 16, easy level:");
        setkoord(0, 60);
        gprintf(c.line);
        setkoord(0, 90);
        // Spells out the score, miss and diff set above; a change there needs the same change
        // here.
        gprintf("Score: 16480      Wrong answers: 3   Difficulty: 32767");
        setkoord(100, 60);
        gprintf(c.prompt);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pf_screen()));
    }
}

TEST_F(problemscreen, textRowsFallAtFortySixtyAndNinety)
{
    regneart = 0;
    heks = 0;
    prob = 1;
    desc = "easy level";
    diff = 0;
    miss = 0;
    p1 = 2, p2 = 3;
    clr(0);
    showproblem();
    // Tells whether a rectangle, edges included, holds text: the screen was cleared to 0 and the
    // band is 1, so any other colour is ink.
    auto ink = [](int y0, int y1, int x0, int x1) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                uint8_t v = pf_screen()[y * 320 + x];
                if (v != 0 && v != 1)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(ink(40, 49, 0, 4)) << "heading from the left edge";
    EXPECT_FALSE(ink(50, 59, 0, 319));
    EXPECT_TRUE(ink(60, 69, 0, 4)) << "problem line";
    // Relies on the short problem 2 + 3; a longer one could run into this gap.
    EXPECT_FALSE(ink(60, 69, 60, 99)) << "a gap before the prompt";
    EXPECT_TRUE(ink(60, 69, 100, 106)) << "prompt at x 100";
    EXPECT_TRUE(ink(90, 99, 0, 4)) << "status line";
    // The right edge of the band's first and last rows, beyond the text, shows that the band
    // covers rows 40 to 69 at full width.
    EXPECT_EQ(pf_screen()[40 * 320 + 319], 1);
    EXPECT_EQ(pf_screen()[69 * 320 + 319], 1);
}

// ---- the answer ----------------------------------------------------------------

using answers = gameplay;

TEST_F(answers, pointsFallWithTheTicksTaken)
{
    struct {
        // The letter A marks where the answer is typed, so ticks can pass before it, after it or
        // both: "wait:5 A wait:4" makes 9 ticks.
        const char* waits;  // where the ticks pass, around the typed answer
        // Ticks stop at 300, so 301 and 200 + 5000 both count as 300 and still earn 10 points.
        int32_t ticks, points;
    } cases[] = {
        {"wait:0 A", 0, 1030},   {"A wait:1", 1, 1010},   {"wait:5 A wait:4", 9, 858},
        {"A wait:18", 18, 702},  {"A wait:27", 27, 562},  {"A wait:36", 36, 439},
        {"A wait:54", 54, 241},  {"A wait:55", 55, 232},  {"A wait:73", 73, 102},
        {"A wait:90", 90, 40},   {"A wait:91", 91, 38},   {"A wait:99", 99, 30},
        {"A wait:100", 100, 30}, {"A wait:182", 182, 21}, {"A wait:299", 299, 10},
        {"A wait:300", 300, 10}, {"A wait:301", 300, 10}, {"wait:200 A wait:5000", 300, 10},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.waits);
        addition(uint32_t(c.ticks) + 17);
        std::string script = c.waits;
        // Only the capital A matches; the a in "wait" is left alone.
        script.replace(script.find('A'), 1, typed(expected()));
        teller = 5;  // ticks before the clock starts do not count
        negative = 2;
        // The whole script is queued before showproblem() starts the clock, and takeanswer() then
        // plays it, so the waits count towards this answer.
        keys(script + " Enter");
        showproblem();
        const answer a = takeanswer();
        EXPECT_EQ(timer, c.ticks);
        EXPECT_EQ(score, c.points);
        EXPECT_EQ(miss, 0);
        EXPECT_EQ(points(c.ticks), c.points);
        EXPECT_TRUE(a.right);
        EXPECT_EQ(a.ticks, c.ticks);
        EXPECT_EQ(a.points, c.points);
    }
    // A wrong answer earns nothing, however quick, and counts; its ticks are told.
    addition(5);
    // Set after addition(), which clears the score. Starting from 700 shows that a miss neither
    // adds points nor takes any away.
    score = 700;
    keys(typed(ltos(p3 + 1)) + "wait:12 Enter");
    showproblem();
    const answer a = takeanswer();
    EXPECT_EQ(score, 700);
    EXPECT_EQ(miss, 1);
    EXPECT_EQ(timer, 12);
    EXPECT_FALSE(a.right);
    EXPECT_EQ(a.ticks, 12);
    EXPECT_EQ(a.points, 0);
}

TEST_F(answers, decimalAnswersAreReadByTheirForm)
{
    struct {
        const char* typed;
        // The value put in p3 as the right answer. Some texts appear with two values to show what
        // they are read as: "--7" misses 7 and matches 0. 4294967303 is 2^32 + 7, which would pass
        // for 7 if it wrapped at 32 bits.
        int32_t want;
        bool right;
    } cases[] = {
        {"", 0, false},                             // the empty answer is never right
        {"-", 0, true},           {"-", 5, false},  // a lone minus reads 0
        {".", 0, true},           {"-.", 0, true},     {"007", 7, true},  {"7.", 7, true},
        {"7.00", 7, true},        {"-0", 0, true},     {"-0.0", 0, true}, {"-12", -12, true},
        {"12", -12, false},       {"--7", 7, false},   {"--7", 0, true},  // a second minus: 0
        {"7-", 7, false},         {"7-", 0, true},                        // a misplaced minus: 0
        {"1.2.3", 0, true},       {"1.2.3", 1, false}, {"7.5", 7, false}, {"6.999999", 7, false},
        {"4294967303", 7, false},  // no wrapping of long numbers
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << "\" for " << c.want);
        addition(1);
        // Replaces the sum after it was drawn. The answer is judged against p3, so the problem on
        // the screen need not agree with it.
        p3 = c.want;
        keys(typed(c.typed) + "Enter");
        showproblem();
        takeanswer();
        EXPECT_EQ(miss, c.right ? 0 : 1);
        EXPECT_EQ(score, c.right ? 1030 : 0);
    }
}

// Answers are compared by value and not by spelling, so "03.000" matches the root 3, and a double
// root such as 2.5 is accepted as well. No ticks pass, so a right answer earns the full 1030.
TEST_F(answers, eitherRootOfAQuadraticIsRight)
{
    struct {
        double r1, r2;
        const char* typed;
        bool right;
    } cases[] = {
        {1.5, 3, "1.5", true},   {1.5, 3, "3", true},     {1.5, 3, "03.000", true}, {1.5, 3, "1.50", true},
        {1.5, 3, "2", false},    {1.5, 3, "1", false},    {1.5, 3, "15", false},    {1.5, 3, "", false},
        {1.5, 3, "-1.5", false}, {2.5, 2.5, "2.5", true}, {2.5, 2.5, "2", false},   {65535.5, 1, "65535.5", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " for " << c.r1 << ", " << c.r2);
        regneart = 5;
        heks = 0;
        diff = 3;
        miss = 0;
        score = 0;
        prob = 1;
        t1 = c.r1;
        t2 = c.r2;
        keys(typed(c.typed) + "Enter");
        showproblem();
        takeanswer();
        EXPECT_EQ(miss, c.right ? 0 : 1);
        EXPECT_EQ(score, c.right ? 1030 : 0);
    }
}

TEST_F(answers, hexadecimalAnswersAreReadAsHexadecimal)
{
    struct {
        const char* typed;
        // The right value in decimal. "1A" is 16 + 10 = 26, while "26" typed here means 38 and
        // misses.
        int32_t want;
        bool right;
    } cases[] = {
        {"1A", 26, true},      {"1a", 26, true}, {"001A", 26, true}, {"26", 26, false},
        {"1B", 26, false},     {"", 26, false},  {"-1", 26, false},  // the minus is refused: "1"
        {"FFFF", 65535, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        regneart = 2;
        heks = 1;
        diff = 4;
        miss = 0;
        score = 0;
        prob = 1;
        // p1 and p2 only give the screen something to show; p3 decides, and in some rows it is not
        // their product.
        p1 = 13, p2 = 2, p3 = c.want;
        keys(typed(c.typed) + "Enter");
        showproblem();
        takeanswer();
        EXPECT_EQ(miss, c.right ? 0 : 1);
        EXPECT_EQ(score, c.right ? 1030 : 0);
    }
    // TearDown() resets the pace but not heks, so a later test that does not set it would
    // otherwise run in hexadecimal.
    heks = 0;
}
