// Entering a finished game's score: qualification, the place it lands on,
// its date, score and name bytes, the screens, the save and the viewer.
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "tests/quorvel/hiscore/hstest.h"

#include <algorithm>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int gt = 2;  // the table the games of these tests play for

// Neighbour tables that must stay as they are.
std::vector<uint8_t> withneighbours()
{
    std::vector<uint8_t> img(hsize, 0);
    for (int p = 0; p < 200; p++) {
        putentry(img, gt - 1, p, "left neighbour " + std::to_string(p), 1000000 - p);
        putentry(img, gt + 1, p, "right neighbour " + std::to_string(p), -p);
    }
    return img;
}

// Table gt holds `scores` from place 1 on, each under a long name.
std::vector<uint8_t> table(const std::vector<int32_t>& scores)
{
    std::vector<uint8_t> img = withneighbours();
    for (size_t p = 0; p < scores.size(); p++)
        putentry(img, gt, int(p), "an earlier player at " + std::to_string(p), scores[p], "12", 7, "1995");
    return img;
}

std::vector<int32_t> descending(int32_t first, int32_t step)
{
    std::vector<int32_t> v;
    for (int p = 0; p < 200; p++)
        v.push_back(first - step * p);
    return v;
}

// `before` with entry n of table gt inserted as the game stores it.
std::vector<uint8_t> inserted(std::vector<uint8_t> img, int n, const std::string& name, int32_t s,
                              const std::string& day = "05", uint8_t month = 3, const std::string& year = "2001")
{
    for (int k = 199; k > n; k--)
        for (int pos = 0; pos < 43; pos++)
            img[hoff(gt, k, pos)] = img[hoff(gt, k - 1, pos)];
    putentry(img, gt, n, name, s, day, month, year);
    return img;
}

std::string firstdiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t k = 0; k < a.size(); k++)
        if (a[k] != b[k])
            return "table " + std::to_string(k / 8600) + " entry " + std::to_string(k % 8600 / 43) + " byte " +
                   std::to_string(k % 43) + ": " + std::to_string(a[k]) + " and " + std::to_string(b[k]);
    return "";
}

}  // namespace

class hiscore_enter : public hiscoredir {
  protected:
    // The first `lines` text lines drawn from the top left.
    picture textlines(const std::vector<std::string>& texts)
    {
        clr(0);
        for (const std::string& t : texts)
            gprintf(t);
        return screen();
    }

    static bool toprowsequal(const picture& a, const picture& b, int rows)
    {
        return std::equal(a.pixels.begin(), a.pixels.begin() + 320 * rows, b.pixels.begin());
    }
};

TEST_F(hiscore_enter, scoreTooLowLeavesEverythingAlone)
{
    struct {
        std::vector<int32_t> scores;
        int32_t score;
    } cases[] = {
        {{}, 0},  // an empty table holds 200 scores of 0
        {{}, -5},
        {descending(10000, 10), 8010},  // equal to the 200th is not enough
        {descending(10000, 10), -3},
        {descending(-2, 2), -400},
        {descending(-2, 2), -2147483647 - 1},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> img = table(c.scores);
        writefile("QUORVEL.HSC", img);
        loadhi();
        score = c.score;
        m1 = 4;
        i1 = 77;
        withkeys("shot:low \"x\"", [] { enterhi(gt); });
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(firstdiff(heldimage(), img), "") << c.score;
        EXPECT_EQ(readfile("QUORVEL.HSC"), img);
        EXPECT_EQ(m1, 4);  // the viewer was not opened
        EXPECT_EQ(i1, 77);
        picture want = textlines(
            {"Your score of " + ltos(c.score) + " was not even enough to enter the\r", "list. Better game next time!"});
        EXPECT_EQ(readpng(dir + "/low.png").pixels, want.pixels) << c.score;
    }
}

TEST_F(hiscore_enter, scoreLandsBelowEveryScoreAtLeastAsHigh)
{
    std::vector<int32_t> ties = {900, 800, 700, 600, 500, 400, 300};
    std::vector<int32_t> bottomtie = descending(10000, 10);
    bottomtie[198] = bottomtie[199];
    struct {
        std::vector<int32_t> scores;
        int32_t score;
        int n;
    } cases[] = {
        {{}, 1, 0},      // empty table: place 1
        {ties, 500, 5},  // equal to place 5: place 6
        {ties, 501, 4},
        {ties, 1, 7},                        // first empty entry
        {descending(10000, 10), 8011, 199},  // one over the 200th
        {descending(10000, 10), 8019, 199},
        {descending(10000, 10), 8020, 199},
        {descending(10000, 10), 8021, 198},
        {bottomtie, 8011, 198},             // over the tied 199th and 200th
        {descending(10000, 10), 10001, 0},  // a new best
        {descending(10000, 10), 2147483647, 0},
        {descending(-2, 2), -1, 0},  // negative against lower negatives
        {descending(-2, 2), -4, 2},
        {descending(-2, 2), -399, 199},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> img = table(c.scores);
        writefile("QUORVEL.HSC", img);
        loadhi();
        score = c.score;
        withkeys("shot:name \"Ann\" Enter shot:view Esc", [] { enterhi(gt); });
        std::vector<uint8_t> want = inserted(img, c.n, "Ann", c.score);
        EXPECT_EQ(firstdiff(heldimage(), want), "") << c.score;
        EXPECT_EQ(firstdiff(readfile("QUORVEL.HSC"), want), "") << c.score;
        EXPECT_EQ(m1, gt);
        EXPECT_EQ(i1, c.n);
        EXPECT_EQ(score, c.score);

        picture said = textlines({"Congratulations, you have entered the hall of fame.\r",
                                  "Your score is " + ltos(c.score) + " and your place is " + ltos(c.n + 1) + ".\r\r"});
        EXPECT_TRUE(toprowsequal(readpng(dir + "/name.png"), said, 20)) << c.score;
        int top = std::min(std::max(c.n - 8, 0), 184);
        EXPECT_EQ(readpng(dir + "/view.png").pixels, viewerscreen(gt, top, gt, c.n).pixels) << c.score;
    }
}

TEST_F(hiscore_enter, newBestPushesEveryEntryDownAndDropsTheLast)
{
    std::vector<uint8_t> img = table(descending(10000, 10));
    writefile("QUORVEL.HSC", img);
    loadhi();
    score = 20000;
    withkeys("\"Top\" Enter Esc", [] { enterhi(gt); });
    EXPECT_EQ(getscorehi(gt, 0), 20000);
    for (int p = 1; p < 200; p++)
        for (int pos = 0; pos < 43; pos++)
            ASSERT_EQ(getcharhi(gt, uint16_t(p), uint16_t(pos)), img[hoff(gt, p - 1, pos)]) << p << " " << pos;
    EXPECT_EQ(getscorehi(gt, 199), 8020);  // 8010, the old 200th, is gone
}

TEST_F(hiscore_enter, scoreAndDateBytes)
{
    struct {
        const char* date;
        int32_t score;
        uint8_t bytes[11];  // bytes 32 to 42 of the new entry
    } cases[] = {
        {"2001-03-05", 256, {0, 0, 1, 0, '0', '5', 3, '2', '0', '0', '1'}},
        {"1999-12-31", -1, {0xFF, 0xFF, 0xFF, 0xFF, '3', '1', 12, '1', '9', '9', '9'}},
        {"2010-10-10", 2147483647, {0x7F, 0xFF, 0xFF, 0xFF, '1', '0', 10, '2', '0', '1', '0'}},
        {"1000-01-09", 0x12345678, {0x12, 0x34, 0x56, 0x78, '0', '9', 1, '1', '0', '0', '0'}},
    };
    for (auto& c : cases) {
        setdate(c.date);
        std::vector<uint8_t> img = table(descending(-2, 2));
        writefile("QUORVEL.HSC", img);
        loadhi();
        score = c.score;
        withkeys("\"D\" Enter Esc", [] { enterhi(gt); });
        for (int k = 0; k < 11; k++)
            EXPECT_EQ(getcharhi(gt, 0, uint16_t(32 + k)), c.bytes[k]) << c.date << " byte " << 32 + k;
        EXPECT_EQ(getscorehi(gt, 0), c.score);
    }
}

TEST_F(hiscore_enter, nameBytes)
{
    struct {
        const char* keys;
        std::string name;
    } cases[] = {
        {"\"Ann\" Enter", "Ann"},
        {"Enter", "(anonymous)"},
        {"\"a\" Backspace Enter", "(anonymous)"},
        {"\"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii\" Enter", std::string(32, 'i')},
        {"\"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiijk\" Enter", std::string(32, 'i')},
        {"key:200 key:255 \" \" Enter", "\xC8\xFF "},
    };
    for (auto& c : cases) {
        // Entry 0 had a name of 32 characters before: none of it may stay.
        std::vector<uint8_t> img = table({5});
        putentry(img, gt, 0, std::string(32, 'Z'), 5);
        writefile("QUORVEL.HSC", img);
        loadhi();
        score = 7;
        withkeys((std::string(c.keys) + " Esc").c_str(), [] { enterhi(gt); });
        EXPECT_EQ(firstdiff(heldimage(), inserted(img, 0, c.name, 7)), "") << c.keys;
    }
}

TEST_F(hiscore_enter, failedSaveKeepsTheEntryInMemoryAndTheOldFile)
{
    std::vector<uint8_t> img = table(descending(100, 1));
    writefile("QUORVEL.HSC", img);
    loadhi();
    score = 50;
    pf_test_writefault(100);
    withkeys("\"Lost\" Enter shot:view Esc", [] { enterhi(gt); });
    std::vector<uint8_t> want = inserted(img, 51, "Lost", 50);
    EXPECT_EQ(firstdiff(heldimage(), want), "");
    EXPECT_EQ(readfile("QUORVEL.HSC"), img);
    EXPECT_EQ(listdir(dir).size(), 5u);  // the font pair, the file, its lock, the shot
    EXPECT_EQ(readpng(dir + "/view.png").pixels, viewerscreen(gt, 43, gt, 51).pixels);
}

TEST_F(hiscore_enter, goldenScreens)
{
    writefile("QUORVEL.HSC", table({9000, 8000}));
    loadhi();
    score = 8500;
    withkeys("\"Marie\" shot:congratulations Enter Esc", [] { enterhi(gt); });
    EXPECT_EQ(golden("hiscore_congratulations", readpng(dir + "/congratulations.png")), "");

    score = -40;
    withkeys("shot:toolow Esc", [] { enterhi(gt); });
    EXPECT_EQ(golden("hiscore_toolow", readpng(dir + "/toolow.png")), "");
}

// ---- several copies of the game on one score file ----------------------------

namespace {
// The filled entries of table gt, top first, as name and score.
std::vector<std::pair<std::string, int32_t>> entriesof(const std::vector<uint8_t>& img)
{
    std::vector<std::pair<std::string, int32_t>> out;
    for (int p = 0; p < 200 && img[hoff(gt, p)] != 0; p++) {
        std::string name;
        for (int k = 0; k < 32 && img[hoff(gt, p, k)] != 0; k++)
            name += char(img[hoff(gt, p, k)]);
        const size_t o = hoff(gt, p, 32);
        out.push_back({name, int32_t(uint32_t(img[o]) << 24 | uint32_t(img[o + 1]) << 16 | uint32_t(img[o + 2]) << 8 |
                                     uint32_t(img[o + 3]))});
    }
    return out;
}
}  // namespace

TEST_F(hiscore_enter, copiesSavingAtOnceKeepEveryEntryInOrder)
{
    // Eight copies load the same file. Seven save at once, each held up in
    // the middle of its save; then the copy that loaded first saves last.
    std::vector<uint8_t> img = table({900, 500, 500, 100});
    putentry(img, 5, 0, "another table", 42);
    writefile("QUORVEL.HSC", img);
    const int32_t scores[8] = {600, 700, 700, 500, 950, 100, 1, 2000};
    int loaded[2];
    ASSERT_EQ(pipe(loaded), 0);
    int go[8][2];
    pid_t pid[8];
    for (int k = 0; k < 8; k++) {
        ASSERT_EQ(pipe(go[k]), 0);
        pid[k] = fork();
        if (pid[k] == 0) {
            loadhi();
            char b = 1;
            if (write(loaded[1], &b, 1) != 1 || read(go[k][0], &b, 1) != 1)
                _exit(10);
            pf_test_savedelay(k == 0 ? 0 : 20);
            score = scores[k];
            const std::string name = "copy " + std::to_string(k);
            if (pf_test_script(("\"" + name + "\" Enter Esc").c_str()) != 0)
                _exit(11);
            enterhi(gt);
            // The viewer showed this copy's entry where it stood after the
            // save, among everything the others had saved.
            std::string shown;
            for (uint16_t pos = 0; pos < 32 && i1 < 200 && getcharhi(gt, uint16_t(i1), pos); pos++)
                shown += char(getcharhi(gt, uint16_t(i1), pos));
            if (m1 != gt || shown != name)
                _exit(12);
            if (k == 0)
                writefile("image0", heldimage());
            _exit(0);
        }
    }
    char b;
    for (int k = 0; k < 8; k++)
        ASSERT_EQ(read(loaded[0], &b, 1), 1);
    for (int k = 1; k < 8; k++)
        ASSERT_EQ(write(go[k][1], "g", 1), 1);
    auto reap = [](pid_t p) {
        int st = 0;
        waitpid(p, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    };
    for (int k = 1; k < 8; k++)
        EXPECT_EQ(reap(pid[k]), 0) << "copy " << k;
    ASSERT_EQ(write(go[0][1], "g", 1), 1);
    EXPECT_EQ(reap(pid[0]), 0) << "copy 0";

    const std::vector<uint8_t> file = readfile("QUORVEL.HSC");
    const auto entries = entriesof(file);
    ASSERT_EQ(entries.size(), 12u);
    for (size_t p = 1; p < entries.size(); p++)
        EXPECT_GE(entries[p - 1].second, entries[p].second) << "place " << p + 1;
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    for (int k = 0; k < 8; k++)
        EXPECT_NE(std::find(names.begin(), names.end(), "copy " + std::to_string(k)), names.end()) << k;
    // New scores come below the equal ones that were there before them.
    EXPECT_EQ(names[5], "copy 0");
    EXPECT_EQ(names[6], "an earlier player at 1");
    EXPECT_EQ(names[7], "an earlier player at 2");
    EXPECT_EQ(names[8], "copy 3");
    EXPECT_EQ(names[9], "an earlier player at 3");
    EXPECT_EQ(names[10], "copy 5");
    EXPECT_EQ(file[hoff(5, 0)], 'a') << "the other tables are kept";
    EXPECT_EQ(firstdiff(readfile("image0"), file), "") << "the last copy's image is the merged file";
    unlink("image0");
    EXPECT_EQ(listdir(dir),
              (std::vector<std::string>{"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.HSC", "QUORVEL.HSC.lock"}));
}

TEST_F(hiscore_enter, theSaveStartsFromTheFileAsItIsNow)
{
    struct {
        const char* what;
        std::function<void()> meanwhile;  // another copy, between the load and the save
        std::vector<std::pair<std::string, int32_t>> want;
        int16_t shown;  // where the viewer highlights the entry
    } cases[] = {
        {"another copy saved a better score",
         [] {
             std::vector<uint8_t> other = table({900, 100});
             putentry(other, gt, 1, "other", 600);
             putentry(other, gt, 2, "an earlier player at 1", 100, "12", 7, "1995");
             writefile("QUORVEL.HSC", other);
         },
         {{"an earlier player at 0", 900}, {"other", 600}, {"Ann", 500}, {"an earlier player at 1", 100}},
         2},
        // The file is missing, short or not a file now: this copy's image is
        // written as it stands, and the entry is kept.
        {"the file was removed",
         [] { unlink("QUORVEL.HSC"); },
         {{"an earlier player at 0", 900}, {"Ann", 500}, {"an earlier player at 1", 100}},
         1},
        {"the file is short",
         [] { writefile("QUORVEL.HSC", std::vector<uint8_t>(100, 7)); },
         {{"an earlier player at 0", 900}, {"Ann", 500}, {"an earlier player at 1", 100}},
         1},
        // A table that filled up with better scores meanwhile: the entry no
        // longer qualifies, and no line is highlighted.
        {"the table is full of better scores", [] { writefile("QUORVEL.HSC", table(descending(10000, 1))); }, {}, 200},
    };
    for (auto& c : cases) {
        writefile("QUORVEL.HSC", table({900, 100}));
        loadhi();
        c.meanwhile();
        score = 500;
        withkeys("\"Ann\" Enter Esc", [] { enterhi(gt); });
        std::vector<uint8_t> file = readfile("QUORVEL.HSC");
        if (c.want.empty()) {
            EXPECT_EQ(firstdiff(file, table(descending(10000, 1))), "") << c.what;
        } else {
            EXPECT_EQ(entriesof(file), c.want) << c.what;
        }
        EXPECT_EQ(firstdiff(heldimage(), file), "") << c.what;
        EXPECT_EQ(i1, c.shown) << c.what;
    }
}

TEST_F(hiscore_enter, anEntryAFailedSaveKeptGoesIntoTheNextSave)
{
    writefile("QUORVEL.HSC", table({900}));
    loadhi();
    score = 500;
    pf_test_writefault(100);
    withkeys("\"Lost\" Enter Esc", [] { enterhi(gt); });
    EXPECT_EQ(entriesof(readfile("QUORVEL.HSC")).size(), 1u);
    // Another copy saves meanwhile; this copy's next save brings both of
    // its entries.
    std::vector<uint8_t> other = table({900, 700});
    writefile("QUORVEL.HSC", other);
    score = 300;
    withkeys("\"Next\" Enter Esc", [] { enterhi(gt); });
    EXPECT_EQ(entriesof(readfile("QUORVEL.HSC")),
              (std::vector<std::pair<std::string, int32_t>>{
                  {"an earlier player at 0", 900}, {"an earlier player at 1", 700}, {"Lost", 500}, {"Next", 300}}));
    EXPECT_EQ(i1, 3);
}
