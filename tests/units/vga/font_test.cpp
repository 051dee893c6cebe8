// Loading font pairs into slots: result codes, guards against damaged files,
// and the metrics file's number rule.
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"
#include "units/vga/fontfile.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Slots, active slot and memory limit are global and outlive a test, so they are reset on both
// sides of each one: before, in case something outside this fixture left them filled, and after,
// for whatever runs next.
class fonts : public testing::Test {
  protected:
    void SetUp() override
    {
        // Fonts are loaded by bare name from the current directory. The change must succeed first,
        // for the font files are written there at the end of this setup.
        ASSERT_EQ(chdir(scratchdir().c_str()), 0);
        for (int i = 0; i < maxfont; i++)
            closefont(uint8_t(i));
        cleanupvga();
        activefont = 0;
        pf_test_memlimit(-1);
        writefixfont();
    }
    void TearDown() override
    {
        // The limit is lifted here too, since a test may end early with a small one in force.
        pf_test_memlimit(-1);
        for (int i = 0; i < maxfont; i++)
            closefont(uint8_t(i));
    }
};

// A sheet 16 wide and 10 high, every pixel 1, for cases that spoil one value.
std::vector<uint8_t> plainsheet() { return std::vector<uint8_t>(16 * 10, 1); }
}  // namespace

TEST_F(fonts, loadsIntoSlotAndMakesItActive)
{
    // Slot 3 rather than 0, so that a load that ignored the slot number would show.
    ASSERT_EQ(initfont("FIX", 3), 0);
    EXPECT_EQ(activefont, 3);
    // The size is width times height, 16 * 10.
    EXPECT_EQ(fontsize[3], 160);
    EXPECT_EQ(fontxsize[3], 16);
    EXPECT_EQ(fontysize[3], 10);
    // The table holds three bytes a character, the column first and the width last. After 256
    // characters, at 768, comes the height.
    EXPECT_EQ(fdata(3 * 66), 3);      // column of B
    EXPECT_EQ(fdata(3 * 65 + 2), 3);  // width of A
    EXPECT_EQ(fdata(768), 10);
    EXPECT_EQ(fpoint(0), 1);       // top row of A
    EXPECT_EQ(fpoint(9 * 16), 2);  // bottom row of A: the file's first pixel row
    EXPECT_EQ(fpoint(3), 3);
}

TEST_F(fonts, resultCodesOfNameAndSlot)
{
    EXPECT_EQ(initfont("NINECHARS", 10), -3);  // the name is tested first
    EXPECT_EQ(initfont("NINECHARS", 0), -3);
    EXPECT_EQ(initfont("FIX", 10), -1);
    EXPECT_EQ(initfont("FIX", 255), -1);
    // None of the refused calls has filled slot 0.
    EXPECT_EQ(fontsize[0], 0);
}

TEST_F(fonts, missingFilesGiveMinusFourAndHoldNothing)
{
    EXPECT_EQ(initfont("NONE", 0), -4);
    // Now only the metrics are missing, so the load fails after it has dealt with the bitmap.
    // Equal free memory before and after shows that it gave back what it took.
    unlink("FIX.BMX");
    pf_test_memlimit(1 << 20);
    const int32_t before = pf_maxavail();
    EXPECT_EQ(initfont("FIX", 0), -4);
    EXPECT_EQ(fontsize[0], 0);
    EXPECT_EQ(pf_maxavail(), before);
    // Extensions are appended in capitals to the name as passed: where the
    // file system tells case apart (not Windows'), "fix" finds no FIX.BMP.
    writefile("FIX.BMX", fixmetrics(1));
    EXPECT_EQ(initfont("fix", 0), exists("fix.BMP") ? 0 : -4);
}

TEST_F(fonts, fileSizeLimitIs64000Bytes)
{
    std::vector<uint8_t> sheet(16 * 10, 1);
    // The fixture's plain file size, 1062 bytes. The last argument of fixturebmp adds filler:
    // 62938 bytes reach 64000 exactly and one more goes over.
    const int base = 886 + 16 * 11;
    writefile("FIX.BMP", fixturebmp(16, 10, sheet, 64000 - base));
    EXPECT_EQ(initfont("FIX", 0), 0);
    writefile("FIX.BMP", fixturebmp(16, 10, sheet, 64001 - base));
    EXPECT_EQ(initfont("FIX", 0), -5);
    EXPECT_EQ(fontsize[0], 0);
    // The bitmap is good again, so the next refusal can only come from the metrics.
    writefile("FIX.BMP", fixturebmp(16, 10, sheet));
    writefile("FIX.BMX", fixmetrics(1) + std::string(64001, ' '));
    EXPECT_EQ(initfont("FIX", 0), -5);
    EXPECT_EQ(fontsize[0], 0);
}

TEST_F(fonts, scarceMemoryGivesMinusSixAtEveryBlock)
{
    // The four blocks: bitmap buffer (1062), sheet (160), metrics buffer,
    // metrics table (770). Each limit stops the load at a later block.
    const int32_t bmx = int32_t(fixmetrics(1).size());
    // 1000 is too little for the bitmap buffer; 1062 holds it but leaves nothing for the sheet,
    // and 1062 + 159 is one byte short of it. The last two leave 1062 out of the sum: the bitmap
    // buffer must be given back before the metrics are read. Each is one byte short, of the
    // metrics buffer and then of the table.
    for (int32_t limit : {1000, 1062, 1062 + 159, 160 + bmx - 1, 160 + bmx + 769}) {
        pf_test_memlimit(limit);
        EXPECT_EQ(initfont("FIX", 0), -6) << "limit " << limit;
        EXPECT_EQ(fontsize[0], 0);
        EXPECT_EQ(pf_maxavail(), limit) << "blocks left behind at limit " << limit;
    }
    // The exact need at the peak: sheet, metrics buffer and table together.
    pf_test_memlimit(160 + bmx + 770);
    EXPECT_EQ(initfont("FIX", 0), 0);
}

TEST_F(fonts, damagedBitmapsAreRefused)
{
    struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"shorter than its header", std::vector<uint8_t>(23, 0)},
        {"width 0", fixturebmp(0, 10, {})},
        {"negative height",
         [] {
             auto b = fixturebmp(16, 10, plainsheet());
             // Height is stored low byte first at 22. With 10 there and 0xff here it is 0xff0a,
             // which is -246 as a signed 16-bit number.
             b[23] = 0xff;
             return b;
         }()},
        {"rows beyond the end of the file", fixturebmp(16, 10, plainsheet(), -1)},
        {"sheet above 65535 bytes",
         [] {
             auto b = fixturebmp(16, 10, plainsheet());
             // 256 * 256 is 65536, one more than allowed.
             b[18] = 0x00;  // 256 x 256
             b[19] = 0x01;
             b[22] = 0x00;
             b[23] = 0x01;
             return b;
         }()},
        {"pixel value 11",
         [] {
             auto s = plainsheet();
             // The second pixel of the second row, so checking only the start of the data would
             // miss it.
             s[17] = 11;
             return fixturebmp(16, 10, s);
         }()},
    };
    // The metrics stay good throughout, so each refusal is due to the bitmap.
    for (auto& c : cases) {
        writefile("FIX.BMP", c.file);
        EXPECT_EQ(initfont("FIX", 0), font_badbitmap) << c.what;
        EXPECT_EQ(fontsize[0], 0) << c.what;
    }
    auto ok = plainsheet();
    ok[17] = 10;
    writefile("FIX.BMP", fixturebmp(16, 10, ok));
    EXPECT_EQ(initfont("FIX", 0), 0) << "pixel value 10 is allowed";
}

TEST_F(fonts, damagedMetricsAreRefused)
{
    // Three numbers where the table needs 770.
    writefile("FIX.BMX", "1 2 3");
    EXPECT_EQ(initfont("FIX", 0), font_badmetrics);
    EXPECT_EQ(fontsize[0], 0);
    std::string m = fixmetrics(1);
    // Only the first line, that of code 0, is replaced. On a sheet 16 wide, column 14 plus width 3
    // ends at 17, while 13 plus 3 ends at 16 and just fits.
    writefile("FIX.BMX", "14 0 3\n" + m.substr(m.find('\n') + 1));  // code 0 at 14..16
    EXPECT_EQ(initfont("FIX", 0), font_badmetrics);
    writefile("FIX.BMX", "13 0 3\n" + m.substr(m.find('\n') + 1));  // 13..15 fits
    EXPECT_EQ(initfont("FIX", 0), 0);
}

TEST_F(fonts, failedReloadEmptiesTheActiveSlot)
{
    ASSERT_EQ(initfont("FIX", 0), 0);
    // Loaded second, so slot 1 is the active one when its reload fails.
    ASSERT_EQ(initfont("FIX", 1), 0);
    EXPECT_EQ(initfont("NONE", 1), -4);
    EXPECT_EQ(fontsize[1], 0);
    EXPECT_EQ(activefont, 1);  // unchanged by a failure
    // With the active slot empty, text has no width and printing does not move the position;
    // neither may read the font that was there.
    EXPECT_EQ(lenstr("AB"), 0);
    setkoord(5, 5);
    gprintf("AB");
    EXPECT_EQ(posonx, 5);
    closefont(1);  // empty: nothing happens
    // No such slot: the call must do nothing, and slot 0 keeps its font.
    closefont(12);
    EXPECT_EQ(fontsize[0], 160);
}

TEST(bmxnumbers, ruleForRunsOfDigitsAndMinusSigns)
{
    // A run that is no proper number, like 5-3 or a lone minus, counts as one 0 and is not
    // skipped. Values keep their low byte: 300 gives 44, -128 gives 128 and -5 gives 251. Numbers
    // outside 32 bits give 0, as does the run of 22 digits, although the shorter one after it
    // still gives 12.
    struct {
        std::string text;
        std::vector<int> want;
    } cases[] = {
        {"10,0,5;", {10, 0, 5}},
        {"5-3 7", {0, 7}},
        {"-1", {255}},
        {"300 -128 x-y", {44, 128, 0}},
        {std::string(20, '0') + "12 9", {0, 9}},
        {"00000000000000000012", {12}},
        {"2147483647 2147483648 -2147483648 -2147483649", {255, 0, 0, 0}},
        {"-5a- 6", {251, 0, 6}},
        {"", {}},
    };
    for (auto& c : cases) {
        uint8_t m[770] = {};
        int n = bmxparse(reinterpret_cast<const uint8_t*>(c.text.data()), int32_t(c.text.size()), m);
        // Must hold before the loop, which would otherwise compare entries that were never parsed.
        ASSERT_EQ(n, int(c.want.size())) << c.text;
        for (size_t i = 0; i < c.want.size(); i++)
            EXPECT_EQ(m[i], c.want[i]) << c.text << " number " << i;
    }
    std::string upto771;
    for (int i = 1; i <= 771; i++)
        upto771 += std::to_string(i) + " ";
    // One byte more than the table, with a mark in it: a 771st number would overwrite 77 with 3.
    uint8_t m[771] = {};
    m[770] = 77;
    EXPECT_EQ(bmxparse(reinterpret_cast<const uint8_t*>(upto771.data()), int32_t(upto771.size()), m), 770);
    EXPECT_EQ(m[0], 1);
    // 770 less 3 * 256 leaves 2.
    EXPECT_EQ(m[769], 770 & 255);
    EXPECT_EQ(m[770], 77) << "the 771st number is not stored";
}

TEST(fontbitmap, rowsOfAStandard192WideBitmap)
{
    // 192 x 10 sheet in a standard bitmap of 1078 + 1920 bytes: sheet row 0
    // is file bytes 2806..2997 and sheet row 9 is 1078..1269.
    ASSERT_EQ(chdir(scratchdir().c_str()), 0);
    // Zero but for the fields set here: width at byte 18, height at byte 22, and two marked rows.
    // The pixels start at 1078.
    std::vector<uint8_t> file(2998, 0);
    file[18] = 192;
    file[22] = 10;
    // Bitmaps keep the bottom row first, so the top row is the last in the file: 1078 + 9 * 192 =
    // 2806.
    for (int i = 2806; i < 2998; i++)
        file[size_t(i)] = 4;
    for (int i = 1078; i < 1270; i++)
        file[size_t(i)] = 2;
    writefile("ROWS.BMP", file);
    writefile("ROWS.BMX", fixmetrics(1));
    ASSERT_EQ(initfont("ROWS", 0), 0);
    // The unmarked row 5 must stay 0, which shows that neither marked row spills into the middle.
    for (int x = 0; x < 192; x++) {
        EXPECT_EQ(fontpoint[0][x], 4);
        EXPECT_EQ(fontpoint[0][9 * 192 + x], 2);
        EXPECT_EQ(fontpoint[0][5 * 192 + x], 0);
    }
    // This test has no fixture to empty the slot after it.
    closefont(0);
}
