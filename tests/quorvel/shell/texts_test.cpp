// Every text the program draws fits on one 320-pixel line of the real font:
// the texts of every screen, taken from the game's own tables and drawn at
// their widest, each part between line breaks measured on its own.
#include "quorvel/shell/texts.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(texts, everyLineFitsTheScreenWidth)
{
    ASSERT_EQ(chdir(gamedir().c_str()), 0);
    cleanupvga();
    ASSERT_EQ(initfont("QUORFONT", 0), 0);
    const std::vector<screentext> texts = gametexts();
    ASSERT_GT(texts.size(), 40u);
    for (const screentext& t : texts)
        for (const std::string& line : textlines(t.text)) {
            EXPECT_LE(lenstr(line), 319) << t.screen << ": \"" << line << "\"";
            EXPECT_TRUE(line.empty() || lenstr(line) > 0) << t.screen << ": \"" << line << "\"";
        }
    closefont(0);
}
