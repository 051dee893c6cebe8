// The screen as text: what the key waits hand on of the texts drawn.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string> texts()
{
    std::vector<std::string> out;
    for (const pf_said& s : pf_takesaid())
        out.push_back(s.text);
    return out;
}
}  // namespace

TEST(screentext, eachTextIsTrimmedInUtf8WithoutTheInputCursor)
{
    pf_takesaid();
    const struct {
        const char* drawn;
        const char* handed;  // "" for nothing
    } cases[] = {
        {"  Score: 5      Wrong answers: 0  ", "Score: 5      Wrong answers: 0"},
        {"15\xDB", "15"},                // the line input's cursor after what is typed
        {"\xDB", ""},                    // an empty field
        {"\xDB-\xDB", "\xE2\x96\x88-"},  // a block inside a text is a block
        {"x\xFD - 5x", "x\xC2\xB2 - 5x"},
        {"Ann\xFF", "Ann"},  // the no-break space is blank too
        {"\x10 here", "\xE2\x96\xBA here"},
        {"   ", ""},
    };
    int16_t y = 0;
    for (const auto& c : cases) {
        pf_screentext(0, y, c.drawn);
        y = int16_t(y + 10);
        const std::vector<std::string> got = texts();
        if (*c.handed)
            EXPECT_EQ(got, std::vector<std::string>{c.handed}) << c.drawn;
        else
            EXPECT_TRUE(got.empty()) << c.drawn;
    }
}

TEST(screentext, aTextDrawnOverOneAtItsPlaceReplacesItAndOneDrawnAgainIsNothingNew)
{
    pf_takesaid();
    pf_screentext(0, 40, "Problem 1, easy level:");
    pf_screentext(100, 60, "=        \xDB");
    pf_screentext(140, 60, "1 ");
    pf_screentext(140, 60, "1\xDB");
    const std::vector<pf_said> first = pf_takesaid();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].text, "Problem 1, easy level:");
    EXPECT_EQ(first[1].text, "=");
    EXPECT_EQ(first[1].x, 100);
    EXPECT_EQ(first[1].y, 60);
    EXPECT_EQ(first[2].text, "1");

    // The field redrawn as it stood: nothing new; emptied and typed again:
    // the same text is new again.
    pf_screentext(140, 60, "1 ");
    pf_screentext(140, 60, "1\xDB");
    EXPECT_TRUE(texts().empty());
    pf_screentext(140, 60, " ");
    pf_screentext(140, 60, "\xDB");
    EXPECT_TRUE(texts().empty());
    pf_screentext(140, 60, "1\xDB");
    EXPECT_EQ(texts(), std::vector<std::string>{"1"});

    // What is only said is always said, between what is drawn, in order.
    pf_screentext(140, 60, "15 ");
    pf_screentext(-1, -1, "right");
    pf_screentext(-1, -1, "right");
    pf_screentext(0, 40, "Problem 2, easy level:");
    EXPECT_EQ(texts(), (std::vector<std::string>{"15", "right", "right", "Problem 2, easy level:"}));
    EXPECT_TRUE(texts().empty());
}
