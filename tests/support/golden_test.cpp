// The golden-picture comparison that the screen tests rest on.
#include "tests/support/support.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Twelve pixels, each with its own palette entry, so any changed pixel also changes colour.
picture small()
{
    picture p;
    p.width = 4;
    p.height = 3;
    p.pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 12; i++)
        p.palette.insert(p.palette.end(), {uint8_t(20 * i), uint8_t(255 - 20 * i), uint8_t(7 * i)});
    return p;
}

// Runs f with QUORVEL_UPDATE_GOLDEN set as given, and puts it back after.
template <class F> void withupdate(const char* value, F f)
{
    const char* was = std::getenv("QUORVEL_UPDATE_GOLDEN");
    // Copied because setenv may invalidate the pointer from getenv; was itself then only tells an
    // unset variable from an empty one.
    const std::string saved = was ? was : "";
    if (value)
        setenv("QUORVEL_UPDATE_GOLDEN", value, 1);
    else
        unsetenv("QUORVEL_UPDATE_GOLDEN");
    f();
    if (was)
        setenv("QUORVEL_UPDATE_GOLDEN", saved.c_str(), 1);
    else
        unsetenv("QUORVEL_UPDATE_GOLDEN");
}
}  // namespace

TEST(golden, aMismatchLeavesWhatWasDrawnBesideTheGolden)
{
    const std::string dir = scratchdir();
    const picture want = small();
    picture drawn = want;
    // In a picture 4 wide, pixel 5 is (1, 1) and pixel 11 is (3, 2); the message must name the
    // first.
    drawn.pixels[5] = 0;
    drawn.pixels[11] = 0;
    // Unset for the whole test, so that a run made to update the goldens does not turn these
    // comparisons into writes. The inner call sets it just long enough to create the golden.
    withupdate(nullptr, [&] {
        EXPECT_NE(goldenin(dir, "p", want).find("no golden"), std::string::npos);
        withupdate("1", [&] { EXPECT_EQ(goldenin(dir, "p", want), ""); });
        EXPECT_EQ(goldenin(dir, "p", want), "");

        const std::string msg = goldenin(dir, "p", drawn);
        EXPECT_NE(msg.find("2 pixels differ"), std::string::npos) << msg;
        EXPECT_NE(msg.find("(1, 1)"), std::string::npos) << msg;
        EXPECT_NE(msg.find(dir + "/p.actual.png"), std::string::npos) << msg;
        const picture kept = readpng(dir + "/p.actual.png");
        EXPECT_EQ(kept.pixels, drawn.pixels);
        EXPECT_EQ(kept.width, 4);
        EXPECT_EQ(readpng(dir + "/p.png").pixels, want.pixels) << "the golden picture is left alone";

        picture wide = want;
        // 6 x 2 is still 12 pixels, so only the shape differs.
        wide.width = 6;
        wide.height = 2;
        EXPECT_NE(goldenin(dir, "p", wide).find("size differs"), std::string::npos);
        EXPECT_EQ(readpng(dir + "/p.actual.png").width, 6);

        EXPECT_EQ(goldenin(dir, "p", want), "");
        EXPECT_FALSE(exists(dir + "/p.actual.png")) << "a match removes the picture of an earlier mismatch";
    });
}

TEST(golden, anUpdateThatCannotWriteSaysSo)
{
    withupdate("1", [] {
        // The directory does not exist, so the write must fail and be reported instead of passing
        // as an update.
        const std::string msg = goldenin(scratchdir() + "/missing", "p", small());
        EXPECT_NE(msg.find("cannot write"), std::string::npos) << msg;
    });
}
