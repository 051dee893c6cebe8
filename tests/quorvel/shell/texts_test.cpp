// Every text the program draws fits on one 320-pixel line of the real font.
// The list holds the texts of every screen, as they are drawn: "\r" breaks
// the line, and each part between breaks is measured on its own.
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
struct screentext {
    const char* screen;
    const char* text;
};

const screentext texts[] = {
    {"menu", "ZINDRAKO\r\r"},
    {"menu", "1. Start easy game, 16 problems\r"},
    {"menu", "2. Start a bit hard game, 16 problems\r"},
    {"menu", "3. Start very hard game, 16 problems\r"},
    {"menu", "4. Start normal game, unlimited (3 wrong and you're out)\r"},
    {"menu", "5. Start equations game, unlimited\r"},
    {"menu", "6. Start hexadecimal game, 16 problems\r"},
    {"menu", "8. View high scores\r"},
    {"menu", "9. Exit game\r\r"},
    {"menu", "0. Quick instructions\r"},
    {"menu", "A. Hexadecimal multiplication table"},

    {"instructions", "ZINDRAKO\r\r"},
    {"instructions", "Your task is simple: As fast as possible you must solve the mathematical\r"},
    {"instructions", "problems given to you. The faster the more the score.\r\r"},
    {"instructions", "Solve a problem in 0.5 seconds and you will get 858 points.\r"},
    {"instructions", "1 second - 702 points\r"},
    {"instructions", "1.5 seconds - 562 points\r"},
    {"instructions", "2 seconds - 439 points\r"},
    {"instructions", "3 seconds - 232 points\r"},
    {"instructions", "4 seconds - 102 points\r"},
    {"instructions", "5 seconds - 40 points\r"},
    {"instructions", "10 seconds - 21 points\r\r"},
    {"instructions", "USING A CALCULATOR IS STRICTLY PROHIBITED! And you would never be a\r"},
    {"instructions", "great scorer on the easier levels anyway. This game is meant for\r"},
    {"instructions", "training your skull."},

    {"table", "Hexadecimal multiplication table"},

    {"high scores", "High scores for Easy level, 16 problems"},
    {"high scores", "High scores for A bit hard level, 16 problems"},
    {"high scores", "High scores for Very hard level, 16 problems"},
    {"high scores", "High scores for Normal, unlimited problems"},
    {"high scores", "High scores for Equations, unlimited problems"},
    {"high scores", "High scores for Hexadecimal, 16 problems"},
    {"score entry", "Your score of -2147483648 was not even enough to enter the\r"},
    {"score entry", "list. Better game next time!"},
    {"score entry", "Congratulations, you have entered the hall of fame.\r"},
    {"score entry", "Your score is 2147483647 and your place is 200.\r\r"},
    {"problem", "Problem 16, hexadecimal, 16 problems:\r\r"},
    {"problem", "Problem 32767, equations, unlimited:\r\r"},
    {"problem", "131070x + 131070 = 131069x + 131069"},
    {"problem", "x\xFD - 131071x + 4294901760.25 = 0"},
    {"problem", "FFFFFFFF * FFFFFFFF"},
    {"problem", "\r\r\rScore: -2147483648      Wrong answers: 32767   Difficulty: 32767"},
    {"problem", "x =        "},
};
}  // namespace

TEST(texts, everyLineFitsTheScreenWidth)
{
    ASSERT_EQ(chdir(gamedir().c_str()), 0);
    cleanupvga();
    ASSERT_EQ(initfont("QUORFONT", 0), 0);
    for (const screentext& t : texts) {
        std::string s = t.text;
        size_t from = 0;
        for (;;) {
            size_t cr = s.find('\r', from);
            std::string line = s.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
            EXPECT_LE(lenstr(line), 319) << t.screen << ": \"" << line << "\"";
            EXPECT_TRUE(line.empty() || lenstr(line) > 0) << t.screen << ": \"" << line << "\"";
            if (cr == std::string::npos)
                break;
            from = cr + 1;
        }
    }
    closefont(0);
}
