// A class's shared folder (setgid, group-writable) with two pupils in it:
// whatever one of them plants there, the other's game writes nothing
// outside the folder, says what it refused, keeps its entry waiting, and
// saves it at its next start once the folder is sound again.
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const std::vector<std::string> args = {"--seed", "3", "--date", "2001-03-05"};
const gid_t pupils = 40000;
const uid_t pupila = 40001, pupilb = 40002;

int nowait(int, int) { return 0; }

// Pupil B: in the class's group, with a home and a private data folder of
// their own.
struct pupil {
    std::string home, victim;
};

pupil makeb()
{
    pupil b;
    b.home = scratchdir();
    b.victim = b.home + "/.bashrc";
    writefile(b.victim, std::string("echo hello\n"));
    chown(b.victim.c_str(), pupilb, pupilb);
    chown(b.home.c_str(), pupilb, pupilb);
    return b;
}

// The game run as pupil B in `dir`.
childresult playb(const pupil& b, const std::string& dir, const std::string& script)
{
    return runreplay(dir, script, args, [&b] {
        const gid_t groups[] = {pupils};
        setenv("XDG_DATA_HOME", (b.home + "/.local/share").c_str(), 1);
        setenv("HOME", b.home.c_str(), 1);
        // Not tried where that user may not run the program at all.
        if (setgroups(1, groups) != 0 || setgid(pupilb) != 0 || setuid(pupilb) != 0 ||
            access(QUORVEL_BIN_DIR "/quorvel-replay", X_OK) != 0)
            _exit(125);
    });
}

// A folder as the README sets one up, with the fonts in it.
std::string classfolder()
{
    const std::string dir = gamedir();
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        chmod((dir + "/" + f).c_str(), 0644);
    chown(dir.c_str(), 0, pupils);
    chmod(dir.c_str(), 02770);
    return dir;
}

std::string firstname(const std::vector<uint8_t>& file)
{
    return file.size() == size_t(hsize) ? std::string(reinterpret_cast<const char*>(file.data())) : "";
}
}  // namespace

TEST(shared, nothingPupilAPlantsTurnsPupilBsSaveAgainstB)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const std::string game = rightgames(3, 1, nowait);
    struct {
        const char* name;  // what pupil A makes in the folder
        const char* what;  // B's game says of it
        std::function<void(const std::string& at, const pupil& b)> plant;
    } cases[] = {
        {"QUORVEL.HSC", "is a symbolic link in a folder other users may write: it is not followed",
         [](const std::string& at, const pupil& b) { symlink(b.victim.c_str(), at.c_str()); }},
        {"QUORVEL.HSC", "is a symbolic link in a folder other users may write: it is not followed",
         [](const std::string& at, const pupil& b) {
             symlink((b.home + "/.config/autostart/game.desktop").c_str(), at.c_str());
         }},
        {"QUORVEL.HSC.lock", "is a symbolic link in a folder other users may write: it is not followed",
         [](const std::string& at, const pupil& b) { symlink(b.victim.c_str(), at.c_str()); }},
        {"QUORVEL.HSC.lock", "is not a lock file every player may use: scores wait until it is mended",
         [](const std::string& at, const pupil&) { mkfifo(at.c_str(), 0666); }},
        {"QUORVEL.HSC.lock", "is not a lock file every player may use: scores wait until it is mended",
         [](const std::string& at, const pupil&) { mkdir(at.c_str(), 0777); }},
        {"QUORVEL.HSC.lock", "is not a lock file every player may use: scores wait until it is mended",
         [](const std::string& at, const pupil&) {
             writefile(at, std::string());
             chmod(at.c_str(), 0600);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.what);
        const pupil b = makeb();
        const std::string dir = classfolder(), at = dir + "/" + c.name;
        c.plant(at, b);
        lchown(at.c_str(), pupila, pupils);
        childresult r = playb(b, dir, game);
        if (r.status == 125)
            GTEST_SKIP() << "cannot become another user here";
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(waitline(r.out, 1, dir + "/QUORVEL.HSC", "zindrako: " + at + " " + c.what + "\n"), "");
        EXPECT_EQ(readfile(b.victim), std::vector<uint8_t>({'e', 'c', 'h', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '\n'}));
        EXPECT_EQ(names(b.home), std::vector<std::string>({".bashrc", ".local"})) << "nothing made in B's home";
        EXPECT_EQ(names(b.home + "/.local/share"), std::vector<std::string>{"zindrako.outbox"});

        // The folder mended: B's next start saves the entry, says nothing.
        unlink(at.c_str());
        rmdir(at.c_str());
        r = playb(b, dir, "Esc");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(firstname(readfile(dir + "/QUORVEL.HSC")), "player 0");
    }
}

TEST(shared, aJournalLinkedToBsFileIsNeverAppendedTo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const std::string dir = classfolder(), at = dir + "/QUORVEL.CSV";
    symlink(b.victim.c_str(), at.c_str());
    lchown(at.c_str(), pupila, pupils);
    const childresult r = playb(b, dir, rightgames(3, 1, nowait));
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "zindrako: " + at + " is a symbolic link in a folder other users may write: it is not followed\n");
    EXPECT_EQ(readfile(b.victim), std::vector<uint8_t>({'e', 'c', 'h', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '\n'}));
    EXPECT_EQ(firstname(readfile(dir + "/QUORVEL.HSC")), "player 0") << "the score is saved as ever";
}

TEST(shared, aLockHeldForEverLeavesEveryEntryWaitingUntilItIsLetGo)
{
    // Pupil A holds the lock; B's game waits its 3 seconds, keeps the
    // entry waiting and writes nothing; once A lets go, B's next start
    // saves it.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const std::string dir = classfolder(), lock = dir + "/QUORVEL.HSC.lock";
    const pid_t holder = holdlock(lock, [] {
        const gid_t groups[] = {pupils};
        umask(002);
        return setgroups(1, groups) == 0 && setgid(pupila) == 0 && setuid(pupila) == 0;
    });
    ASSERT_GT(holder, 0);
    childresult r = playb(b, dir, rightgames(3, 1, nowait));
    release(holder);
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(waitline(r.out, 1, dir + "/QUORVEL.HSC"), "");
    EXPECT_FALSE(exists(dir + "/QUORVEL.HSC"));
    r = playb(b, dir, "Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(firstname(readfile(dir + "/QUORVEL.HSC")), "player 0");
}

TEST(shared, aSaveOverAPlantedSetIdFileMakesNoProgramOfBs)
{
    // Pupil A plants a score file (sound, so that it is read and saved
    // over) with every mode bit: B's save is B's file, readable and
    // writable as it was, never set-user-ID, set-group-ID or executable.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const std::string dir = classfolder(), hsc = dir + "/QUORVEL.HSC";
    writefile(hsc, std::vector<uint8_t>(size_t(hsize), 0));
    ASSERT_EQ(chown(hsc.c_str(), pupila, pupils), 0);
    ASSERT_EQ(chmod(hsc.c_str(), 06777), 0);
    const childresult r = playb(b, dir, rightgames(3, 1, nowait));
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    struct stat st;
    ASSERT_EQ(stat(hsc.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, pupilb) << "B's save made a new file";
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(firstname(readfile(hsc)), "player 0");
}
