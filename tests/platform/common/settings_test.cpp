// The remembered settings: written, read back, damaged and unknown lines,
// a missing folder, the player's own lines kept.
#include "platform/common/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file that cannot be opened is not reported here: the result is then an empty string, so a test
// that looks for text in it fails at its own check.
std::string slurp(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes the folders above the file first, since the fixture creates none of them. The stream is a
// temporary, closed at the end of its statement, so the text is in the file before the next call
// reads it.
void write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Gives each test its own start: a path below a folder named after the process, so that test
// processes running side by side do not meet. Nothing exists at the path until a test writes or
// saves there.
class Settings : public testing::Test {
  protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("zindrako-settings-" + std::to_string(getpid()));
        // A process that died before its TearDown may have left a folder under the same number.
        std::filesystem::remove_all(dir);
        path = (dir / "config/zindrako/zindrako.conf").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

// The four saved values all differ from the defaults (960x720, not fullscreen, smooth, no data
// folder), so a key that was not written or not read back shows up as its default.
TEST_F(Settings, WrittenIntoAMissingFolderAndReadBack)
{
    pf_settings s;
    s.width = 1234;
    s.height = 567;
    s.fullscreen = true;
    s.scaling = scale_sharp;
    s.data = "/srv/class";
    // The last argument picks the keys to write, one bit for each; a field whose bit is missing
    // stays out of the file whatever it holds.
    ASSERT_EQ(pf_savesettings(path, s, pf_savewindow | pf_savefullscreen | pf_savescaling | pf_savedata), 0);
    pf_settings back;
    testing::internal::CaptureStderr();
    pf_readsettings(path, back);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file written reads without a warning";
    EXPECT_EQ(back.width, 1234);
    EXPECT_EQ(back.height, 567);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.scaling, scale_sharp);
    EXPECT_EQ(back.data, "/srv/class");
    EXPECT_NE(slurp(path).find("# ZINDRAKO settings"), std::string::npos) << "a new file explains itself";
}

// Reads twice into the same settings, so the values checked at the end must have come through both
// calls, and neither may print anything.
TEST_F(Settings, NoFileGivesTheDefaults)
{
    pf_settings s;
    testing::internal::CaptureStderr();
    pf_readsettings(path, s);
    pf_readsettings("", s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s.width, 960);
    EXPECT_EQ(s.height, 720);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.scaling, scale_smooth);
    EXPECT_FALSE(s.speak);
    EXPECT_EQ(s.data, "");
}

TEST_F(Settings, DamagedAndUnknownLinesAreIgnoredWithOneWarningEach)
{
    write(path, "# mine\n"
                "window = 800x600\n"
                "colour = blue\n"              // unknown
                "window = 100x100\n"           // too small
                "fullscreen = maybe\n"         // not yes or no
                "scaling = blurry\n"           // no such scaling
                "just some words\n"            // no '='
                "window = 12x\n"               // damaged
                "  scaling   =   nearest  \n"  // spaces are no matter
                "\n"
                "\xff\xfe garbage = \x01\n"
                "speak = loud\n"  // not yes or no
                "speak = yes\n");
    pf_settings s;
    testing::internal::CaptureStderr();
    pf_readsettings(path, s);
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.scaling, scale_nearest);
    EXPECT_TRUE(s.speak);
    // Counting line ends catches a warning too many, which the searches below would not notice. Of
    // the 13 lines, 8 are refused: 3 to 8, 11 and 12.
    int lines = 0;
    for (char c : warned)
        lines += c == '\n';
    EXPECT_EQ(lines, 8) << warned;
    // Each warning names its line and says what the key takes.
    const char* const said[] = {
        "line 3 is ignored: not a setting\n",
        "line 4 is ignored: window takes WIDTHxHEIGHT, at least 320x240 and at most 16384x16384, not '100x100'\n",
        "line 5 is ignored: fullscreen takes yes or no, not 'maybe'\n",
        "line 6 is ignored: scaling takes smooth, sharp or nearest, not 'blurry'\n",
        "line 7 is ignored: not a setting\n",
        "line 8 is ignored: window takes WIDTHxHEIGHT, at least 320x240 and at most 16384x16384, not '12x'\n",
        "line 11 is ignored: not a setting\n",
        "line 12 is ignored: speak takes yes or no, not 'loud'\n",
    };
    // The path stands in front and each text runs to its line end, so nothing may follow the
    // quoted value.
    for (const char* line : said)
        EXPECT_NE(warned.find(path + " " + line), std::string::npos) << line << warned;
}

// Opening a FIFO for reading normally blocks until a writer comes, so code that simply opened the
// path would hang this test instead of failing it.
TEST_F(Settings, AFileThatIsNoRegularFileOrUnreadableIsSkippedWithOneLineAndNeverWaitedOn)
{
    // One thing that can stand at the path: how to make it and the reason expected at the end of
    // the message. Permission bits do not keep root from reading, so a case that relies on them is
    // marked and left out for root.
    struct place {
        const char* what;
        // The makers capture nothing, so they fit a plain function pointer and get the path as an
        // argument. A failed ASSERT inside one leaves only the maker; the lstat after the call
        // then ends the test if nothing was made.
        void (*make)(const std::string& path);
        const char* why;
        bool rootreadsit;
    };
    const place places[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file", false},
        {"a directory", [](const std::string& p) { std::filesystem::create_directories(p); }, "not a regular file",
         false},
        {"an unreadable file",
         [](const std::string& p) {
             // Written before the mode is taken away: afterwards an ordinary user could not open
             // it for writing.
             write(p, "window = 800x600\n");
             chmod(p.c_str(), 0);
         },
         "Permission denied", true},
    };
    for (const place& pl : places) {
        SCOPED_TRACE(pl.what);
        if (pl.rootreadsit && geteuid() == 0)
            continue;
        // The thing made by the previous case would be in the way: mkfifo, for one, fails on a
        // name that exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        pl.make(path);
        struct stat before, after;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        pf_settings s;
        testing::internal::CaptureStderr();
        pf_readsettings(path, s);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "zindrako: " + path + " is skipped: " + pl.why + "\n");
        EXPECT_EQ(s.width, 960);
        // Nor is it replaced, or written through, when the window changes.
        s.width = 1000;
        EXPECT_NE(pf_savesettings(path, s, pf_savewindow), 0);
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        // A new file renamed into place would have another inode number; the mode and size checks
        // below cover changes made to the same inode.
        EXPECT_EQ(after.st_ino, before.st_ino) << "it was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

// Two window lines become one: the new value goes where the first stood, with that line's comment
// kept, and the second line is dropped. A # inside a word belongs to the value, as in /srv/a#b;
// one after a blank starts a comment.
TEST_F(Settings, SavingChangesOnlyItsKeysAndKeepsThePlayersLines)
{
    write(path, "# my own comment\n"
                "scaling = sharp\n"
                "window = 800x600   # wide\n"
                "colour = blue\n"
                "window = 900x700\n"
                "data = /srv/a#b\t# the class\n");
    pf_settings s;
    s.width = 1000;
    s.height = 750;
    s.scaling = scale_nearest;  // in force for this run only: not saved
    ASSERT_EQ(pf_savesettings(path, s, pf_savewindow), 0);
    EXPECT_EQ(slurp(path), "# my own comment\n"
                           "scaling = sharp\n"
                           "window = 1000x750   # wide\n"
                           "colour = blue\n"
                           "data = /srv/a#b\t# the class\n");
    s.data = "/srv/b";
    // The whole of /srv/a#b is exchanged, while the tab and the comment behind it stay.
    ASSERT_EQ(pf_savesettings(path, s, pf_savedata), 0);
    EXPECT_NE(slurp(path).find("\ndata = /srv/b\t# the class\n"), std::string::npos) << slurp(path);
    s.fullscreen = true;
    // No fullscreen line exists yet, so this save has to add one; reading back shows that it did
    // and that the earlier window save survived.
    ASSERT_EQ(pf_savesettings(path, s, pf_savefullscreen), 0);
    pf_settings back;
    // The colour line is still there and draws its warning; it is caught only to keep it out of
    // the test's output.
    testing::internal::CaptureStderr();
    pf_readsettings(path, back);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.scaling, scale_sharp);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Three things at the same path in turn, so each is removed before the next is made. The first two
// saves must fail and leave what they found; the last must succeed through the link.
TEST_F(Settings, AFileThatCannotBeReadWholeIsNeverReplaced)
{
    pf_settings s;
    s.width = 1000;
    s.height = 750;
    // Larger than any settings file: it would be saved cut short.
    const std::string big = "# " + std::string(2 << 20, 'x') + "\nscaling = sharp\n";
    write(path, big);
    EXPECT_NE(pf_savesettings(path, s, pf_savewindow), 0);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, two megabytes each, on
    // failure.
    EXPECT_TRUE(slurp(path) == big) << "the file was rewritten";
    // Something other than a file in its place.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    EXPECT_NE(pf_savesettings(path, s, pf_savewindow), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // A link to a file that is not there yet is followed, and the file made.
    std::filesystem::remove(path);
    const std::string target = path + ".target";
    std::filesystem::create_symlink(target, path);
    ASSERT_EQ(pf_savesettings(path, s, pf_savewindow), 0);
    // The settings land in the target, and the link itself must not be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(slurp(target).find("window = 1000x750\n"), std::string::npos);
}

// The environment belongs to the whole process, so both variables are put back for the tests that
// follow.
TEST_F(Settings, WhereTheFileIs)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copied at once: the pointers from getenv may no longer be valid after setenv or unsetenv.
    // Later they are only compared with null.
    const std::string oldconfig = config ? config : "", oldhome = home ? home : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(pf_settingspath(), "/cfg/zindrako/zindrako.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // to be ignored
    EXPECT_EQ(pf_settingspath(), "/home/player/.config/zindrako/zindrako.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(pf_settingspath(), "/home/player/.config/zindrako/zindrako.conf");
    unsetenv("HOME");
    EXPECT_EQ(pf_settingspath(), "");
    // Both variables are unset by now, so one that was unset at the start needs nothing more.
    if (config)
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
    if (home)
        setenv("HOME", oldhome.c_str(), 1);
}
}  // namespace

TEST_F(Settings, PlayerAndClassAreReadAndSavingKeepsThem)
{
    write(path, "player = ann lee\nclass = 5b  # Mrs Dale's class\n");
    pf_settings s;
    testing::internal::CaptureStderr();
    pf_readsettings(path, s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s.player, "ann lee");
    EXPECT_EQ(s.classword, "5b");
    s.width = 1000;
    ASSERT_EQ(pf_savesettings(path, s, pf_savewindow), 0);
    // There was no window line, so it is added at the end, with the default height of 720 beside
    // the new width. The whole text is compared: a file that already exists gets no explaining
    // head.
    EXPECT_EQ(slurp(path), "player = ann lee\nclass = 5b  # Mrs Dale's class\nwindow = 1000x720\n");
}

TEST_F(Settings, TheClockAndThePaletteAreReadAndABadValueKeepsTheGoodOne)
{
    const struct {
        const char* text;
        // 0 stands for untimed, otherwise the number after the x: x10 gives 10.
        int pace;
        const char* palette;
        int warnings;
    } cases[] = {
        {"time = untimed\npalette = contrast\n", 0, "contrast", 0},
        {"time = x10\n", 10, "", 0},
        {"time = x1\npalette = standard\n", 1, "standard", 0},
        {"time = x4\ntime = x11\ntime = slow\npalette = loud\n", 4, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(path, c.text);
        // Fresh for each case, so that a value from the case before cannot pass for one just read.
        pf_settings s;
        testing::internal::CaptureStderr();
        pf_readsettings(path, s);
        const std::string warned = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.pace, c.pace);
        EXPECT_EQ(s.palette, c.palette);
        EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), c.warnings) << warned;
        if (c.warnings) {
            // Holds for every case that expects warnings, so a new one without x11 among its lines
            // would fail here. In the present one x11, slow and loud make the three, and the pace
            // stays at 4.
            EXPECT_NE(warned.find("time takes untimed or x1 to x10, not 'x11'"), std::string::npos) << warned;
        }
    }
}
