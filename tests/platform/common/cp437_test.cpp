// Code page 437 to Unicode and back.
#include "platform/platform.h"

#include <cctype>
#include <gtest/gtest.h>

TEST(cp437, knownCodesAreTheirCharacters)
{
    const struct {
        uint8_t code;
        uint16_t unicode;
    } known[] = {
        {0x01, 0x263A},  // white smiling face, the glyph of a control code
        {0x41, 0x0041},  // A
        {0x7F, 0x2302},  // house
        {0x80, 0x00C7},  // C with cedilla
        {0x82, 0x00E9},  // e with acute
        {0x9B, 0x00A2},  // cent sign
        {0x9E, 0x20A7},  // peseta sign
        {0xB0, 0x2591},  // light shade
        {0xC9, 0x2554},  // double down and right
        {0xDB, 0x2588},  // full block
        {0xE1, 0x00DF},  // sharp s
        {0xE3, 0x03C0},  // pi
        {0xFB, 0x221A},  // square root
        {0xFD, 0x00B2},  // superscript two
        {0xFF, 0x00A0},  // no-break space
    };
    for (const auto& k : known)
        EXPECT_EQ(pf_cp437[k.code], k.unicode) << "code " << int(k.code);
}

TEST(cp437, everyPrintableCodeComesBackAndControlCodesNever)
{
    for (int code = 0; code < 256; code++) {
        const bool control = code < 32 || code == 127;
        EXPECT_EQ(pf_tocp437(pf_cp437[code]), control ? -1 : code) << "code " << code;
    }
    EXPECT_EQ(pf_tocp437(0x20AC), -1);  // the euro sign is not in the code page
    EXPECT_EQ(pf_tocp437(0x1F600), -1);
}

TEST(cp437, aLetterTheCodePageLacksIsTypedAsItsNearestLetters)
{
    const struct {
        uint32_t ch;
        const char* text;
    } cases[] = {
        {0x00D8, "O"},    {0x00F8, "o"},    {0x0152, "OE"}, {0x0153, "oe"}, {0x0141, "L"}, {0x0142, "l"},
        {0x00C3, "A"},    {0x00DE, "TH"},   {0x0131, "i"},  {0x015F, "s"},  {0x021B, "t"}, {0x1E9E, "SS"},
        {0x0151, "\x94"},                    // o with double acute: the o with diaeresis the code page has
        {0x0170, "\x9A"}, {0x00E9, "\x82"},  // a letter of the code page is itself
        {'A', "A"},       {0x00D7, ""},     {0x20AC, ""},   {0x0D, ""},     {0x0400, ""},  {0x1F600, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pf_nearcp437(c.ch), c.text) << std::hex << c.ch;
}

TEST(cp437, noLatinLetterIsDropped)
{
    // Latin-1's letters and all of Latin Extended-A.
    for (uint32_t ch = 0xC0; ch < 0x180; ch++) {
        if (ch == 0xD7 || ch == 0xF7)
            continue;  // the multiplication and division signs
        const std::string t = pf_nearcp437(ch);
        ASSERT_FALSE(t.empty()) << std::hex << ch;
        for (char b : t)
            EXPECT_TRUE(std::isalpha(uint8_t(b)) || uint8_t(b) >= 128 || b == '\'') << std::hex << ch;
    }
}
