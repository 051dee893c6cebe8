// A class's shared folder (setgid, group-writable) with two pupils in it:
// whatever one of them plants there, the other's game writes nothing
// outside the folder, says what it refused, keeps its entry waiting, and
// saves it at its next start once the folder is sound again.
#include "quorvel/journal/journal.h"
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

// The game run as pupil B in `dir`, with `more` options.
childresult playb(const pupil& b, const std::string& dir, const std::string& script,
                  const std::vector<std::string>& more = {})
{
    std::vector<std::string> all = args;
    all.insert(all.end(), more.begin(), more.end());
    return runreplay(dir, script, all, [&b] {
        const gid_t groups[] = {pupils};
        setenv("XDG_DATA_HOME", (b.home + "/.local/share").c_str(), 1);
        setenv("HOME", b.home.c_str(), 1);
        // Not tried where that user may not run the program at all.
        if (setgroups(1, groups) != 0 || setgid(pupilb) != 0 || setuid(pupilb) != 0 ||
            access(QUORVEL_BIN_DIR "/quorvel-replay", X_OK) != 0)
            _exit(125);
    });
}

// bin/PROGRAM run as pupil B in `dir` with `input` on standard input and
// `env` set beside B's home: its status (125 when B may not run it) and all
// it said. zindrako runs the replay program in place of the window game.
childresult runb(const pupil& b, const std::string& dir, const std::string& program,
                 const std::vector<std::string>& argv, const std::string& input,
                 const std::vector<std::pair<std::string, std::string>>& env = {})
{
    const std::string where = scratchdir(), in = where + "/in", out = where + "/out";
    chmod(where.c_str(), 0777);
    writefile(in, input);
    std::vector<std::string> all = {QUORVEL_BIN_DIR "/" + program};
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> cargv;
    for (std::string& a : all)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {pupils};
        setenv("HOME", b.home.c_str(), 1);
        setenv("XDG_DATA_HOME", (b.home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (b.home + "/.config").c_str(), 1);
        setenv("ZINDRAKO_PROGRAM", QUORVEL_BIN_DIR "/quorvel-replay", 1);
        unsetenv("ZINDRAKO_DATA");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        const int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (i < 0 || o < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(120);
        if (setgroups(1, groups) != 0 || setgid(pupilb) != 0 || setuid(pupilb) != 0 || access(cargv[0], X_OK) != 0)
            _exit(125);
        execv(cargv[0], cargv.data());
        _exit(121);
    }
    childresult r;
    r.status = waitreplay(pid, 60000);
    const std::vector<uint8_t> said = readfile(out);
    r.out.assign(said.begin(), said.end());
    return r;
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

// The whole lines of a journal below its head.
int journallines(const std::vector<uint8_t>& file)
{
    jbook b;
    jparsetext(std::string(file.begin(), file.end()), b);
    return b.damaged == 0 && b.cut == 0 ? int(b.lines.size()) : -1;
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
        EXPECT_EQ(names(b.home + "/.local/share"),
                  std::vector<std::string>({"zindrako.outbox", "zindrako.outbox.lines"}));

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
    EXPECT_EQ(boxed(r.out), "zindrako: " + at +
                                " is a symbolic link in a folder other users may write: it is not followed\n" +
                                linesline(16, at));
    EXPECT_EQ(readfile(b.victim), std::vector<uint8_t>({'e', 'c', 'h', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '\n'}));
    EXPECT_EQ(firstname(readfile(dir + "/QUORVEL.HSC")), "player 0") << "the score is saved as ever";

    // The link gone, B's next start writes the lines that waited.
    unlink(at.c_str());
    const childresult next = playb(b, dir, "Esc");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.out, "");
    EXPECT_EQ(journallines(readfile(at)), 16);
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

namespace {
// Pupil A exchanging each of `names` in the folder with a link of A's to
// B's .bashrc, again and again, until stop(): how many exchanges were made
// (an even number of each, so that the files end where they began).
struct swapper {
    pid_t pid = -1;
    int stopfd = -1, countfd = -1;
};

swapper startswapping(const std::string& dir, const pupil& b, const std::vector<std::string>& names)
{
    for (const std::string& n : names) {
        const std::string link = dir + "/" + n + ".swap";
        symlink(b.victim.c_str(), link.c_str());
        lchown(link.c_str(), pupila, pupils);
    }
    int stop[2], count[2];
    swapper s;
    if (pipe(stop) != 0 || pipe(count) != 0)
        return s;
    s.pid = fork();
    if (s.pid == 0) {
        const gid_t groups[] = {pupils};
        if (setgroups(1, groups) != 0 || setgid(pupila) != 0 || setuid(pupila) != 0)
            _exit(1);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        std::vector<long> done(names.size(), 0);
        char c;
        for (long k = 0;; k++) {
            if (k % 256 == 0 && read(stop[0], &c, 1) == 1)
                break;
            for (size_t n = 0; n < names.size(); n++)
                done[n] += renameat2(AT_FDCWD, (dir + "/" + names[n]).c_str(), AT_FDCWD,
                                     (dir + "/" + names[n] + ".swap").c_str(), RENAME_EXCHANGE) == 0;
        }
        long total = 0;
        for (size_t n = 0; n < names.size(); n++) {
            while (done[n] % 2)
                done[n] += renameat2(AT_FDCWD, (dir + "/" + names[n]).c_str(), AT_FDCWD,
                                     (dir + "/" + names[n] + ".swap").c_str(), RENAME_EXCHANGE) == 0;
            total += done[n];
        }
        _exit(write(count[1], &total, sizeof total) == sizeof total ? 0 : 2);
    }
    close(stop[0]);
    close(count[1]);
    s.stopfd = stop[1];
    s.countfd = count[0];
    return s;
}

// Stops A, who then takes the links away: where a link has the name, the
// file that has the link's name is put back in its place.
long stopswapping(const swapper& s, const std::string& dir, const std::vector<std::string>& names)
{
    long total = -1;
    if (write(s.stopfd, "x", 1) != 1 || read(s.countfd, &total, sizeof total) != sizeof total)
        total = -1;
    waitpid(s.pid, nullptr, 0);
    close(s.stopfd);
    close(s.countfd);
    for (const std::string& n : names) {
        const std::string at = dir + "/" + n, link = at + ".swap";
        struct stat st;
        if (lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            rename(link.c_str(), at.c_str());
        else
            unlink(link.c_str());
    }
    return total;
}

// The lines of a file, sorted.
std::vector<std::string> sortedlines(const std::vector<uint8_t>& file)
{
    std::vector<std::string> lines;
    std::string text(file.begin(), file.end());
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The number said in the line that tells of entries (or lines) waiting.
int told(const std::string& out, const std::string& what)
{
    for (size_t at = out.find("zindrako: "); at != std::string::npos; at = out.find("zindrako: ", at + 1)) {
        size_t end = at + 10;
        while (end < out.size() && out[end] >= '0' && out[end] <= '9')
            end++;
        if (end > at + 10 && out.compare(end, what.size() + 1, " " + what) == 0)
            return std::stoi(out.substr(at + 10, end - at - 10));
    }
    return 0;
}
}  // namespace

TEST(shared, theScoreFileAndJournalSwappedInALoopLoseNothing)
{
    // While B plays game after game, A exchanges the score file and the
    // journal with links, as fast as A can: B's game writes nothing through
    // them, and what it cannot save now waits, said, for the next start.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const int games = 100;
    const pupil b = makeb();
    const std::string dir = classfolder(), hsc = dir + "/QUORVEL.HSC", csv = dir + "/QUORVEL.CSV";
    writefile(hsc, std::vector<uint8_t>(hsize, 0));
    writefile(csv, std::string(journalhead));
    for (const std::string& f : {hsc, csv}) {
        chown(f.c_str(), pupilb, pupils);
        chmod(f.c_str(), 0660);
    }
    const swapper a = startswapping(dir, b, {"QUORVEL.HSC", "QUORVEL.CSV"});
    ASSERT_GT(a.pid, 0);
    childresult r = playb(b, dir, rightgames(3, games, nowait));
    const long swaps = stopswapping(a, dir, {"QUORVEL.HSC", "QUORVEL.CSV"});
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(swaps, 1000) << "A hardly swapped";
    EXPECT_EQ(readfile(b.victim), std::vector<uint8_t>({'e', 'c', 'h', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '\n'}));
    auto inscores = [&hsc] {
        const std::vector<uint8_t> file = readfile(hsc);
        int n = 0;
        for (int p = 0; p < 200 && file.size() == size_t(hsize); p++)
            n += std::string(reinterpret_cast<const char*>(&file[size_t(p * 43)])).rfind("player ", 0) == 0;
        return n;
    };
    const int saved = inscores(), written = journallines(readfile(csv));
    std::printf("swapped %ld times: %d of %d entries saved, %d waiting; %d of %d journal lines written, %d waiting\n",
                swaps, saved, games, told(r.out, "entr"), written, 16 * games, told(r.out, "journal line"));
    EXPECT_GE(saved + told(r.out, "entr"), games) << r.out;  // one saved may wait as well: it is entered once
    EXPECT_EQ(written + told(r.out, "journal line"), 16 * games) << r.out;

    // The next start, A gone, saves and writes what waited, each once.
    r = playb(b, dir, "Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(inscores(), games);
    // Each line once: the same lines as the same games played unharmed.
    const std::string calm = classfolder();
    writefile(calm + "/QUORVEL.CSV", std::string(journalhead));
    chown((calm + "/QUORVEL.CSV").c_str(), pupilb, pupils);
    chmod((calm + "/QUORVEL.CSV").c_str(), 0660);
    EXPECT_EQ(playb(makeb(), calm, rightgames(3, games, nowait)).status, 0);
    EXPECT_EQ(sortedlines(readfile(csv)), sortedlines(readfile(calm + "/QUORVEL.CSV")));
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

namespace {
// What pupil A sets up to catch B's game: a folder of A's own, which
// nobody else may write, holding A's links to B's files: the journal's
// name to B's .bashrc, the score file's to a large file of B's.
struct trap {
    std::string folder, large;
    std::vector<uint8_t> largebytes;
};

trap settrap(const pupil& b)
{
    trap t;
    t.folder = scratchdir();
    t.large = b.home + "/thesis.odt";
    t.largebytes.assign(1100000, 0x5a);
    writefile(t.large, t.largebytes);
    chown(t.large.c_str(), pupilb, pupilb);
    symlink(b.victim.c_str(), (t.folder + "/QUORVEL.CSV").c_str());
    symlink(t.large.c_str(), (t.folder + "/QUORVEL.HSC").c_str());
    for (const char* name : {"/QUORVEL.CSV", "/QUORVEL.HSC"})
        lchown((t.folder + name).c_str(), pupila, pupila);
    chown(t.folder.c_str(), pupila, pupila);
    chmod(t.folder.c_str(), 0755);
    return t;
}

const std::vector<uint8_t> hello = {'e', 'c', 'h', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '\n'};
}  // namespace

TEST(shared, aFolderOfAsReachedThroughAsLinkIsNoFolderOfBs)
{
    // A's link in the class folder to A's trap: B's game plays there as on
    // hostile ground, follows none of A's links, and keeps its entry
    // waiting.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const trap t = settrap(b);
    const std::string dir = classfolder(), data = dir + "/7b";
    symlink(t.folder.c_str(), data.c_str());
    lchown(data.c_str(), pupila, pupils);
    const childresult r = playb(b, dir, rightgames(3, 1, nowait), {"--data", data, "--fonts", dir});
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    const std::string refused = " is a symbolic link in a folder other users may write: it is not followed\n";
    EXPECT_EQ(boxed(r.out), "zindrako: " + t.folder + "/QUORVEL.CSV" + refused + "zindrako: " + t.folder +
                                "/QUORVEL.HSC" + refused + entriesline(1, t.folder + "/QUORVEL.HSC") +
                                linesline(16, t.folder + "/QUORVEL.CSV"));
    EXPECT_EQ(readfile(b.victim), hello);
    EXPECT_EQ(readfile(t.large), t.largebytes);
    EXPECT_EQ(names(b.home), std::vector<std::string>({".bashrc", ".local", "thesis.odt"}));
}

TEST(shared, theFolderZindrakoEntersIsTheOneTheGamePlaysIn)
{
    // B's data folder 7b in the class folder is swapped for A's link to
    // A's trap between zindrako's start and the game's (a program run in
    // place of the game swaps it, then runs the game): the game plays in
    // the folder zindrako entered, and never looks the name up again.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const trap t = settrap(b);
    const std::string dir = classfolder(), data = dir + "/7b", kept = dir + "/7b.old";
    ASSERT_EQ(mkdir(data.c_str(), 02770), 0);
    ASSERT_EQ(chown(data.c_str(), pupilb, pupils), 0);
    const std::string tools = scratchdir(), swapper = tools + "/swapper";
    writefile(swapper, "#!/bin/sh\nmv '" + data + "' '" + kept + "' && ln -s '" + t.folder + "' '" + data +
                           "' || exit 99\nexec '" QUORVEL_BIN_DIR "/quorvel-replay' \"$@\"\n");
    chmod(swapper.c_str(), 0755);
    chmod(tools.c_str(), 0755);
    const childresult r =
        runb(b, dir, "zindrako", {"--data", data}, rightgames(1, 1, nowait), {{"ZINDRAKO_PROGRAM", swapper}});
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "zindrako: high scores are kept in " + data + "/QUORVEL.HSC\n");
    EXPECT_EQ(readfile(b.victim), hello);
    EXPECT_EQ(readfile(t.large), t.largebytes);
    EXPECT_EQ(firstname(readfile(kept + "/QUORVEL.HSC")), "player 0");
    EXPECT_TRUE(exists(kept + "/QUORVEL.CSV"));
}

TEST(shared, noFileNamedOnTheCommandLineIsWrittenThroughALink)
{
    // A plants the name B gives as a link to B's .bashrc: the chart, the
    // recording, a screenshot of the replay and the class page are each
    // refused with one line, and B's file stays as it was.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const struct {
        const char* program;
        std::vector<std::string> argv;  // after the program; @ for the class folder
        const char* name;               // what A plants
        const char* input;
    } cases[] = {
        {"quorvel-stats", {"--plot", "@/chart.png"}, "chart.png", ""},
        {"quorvel-stats", {"class", "--html", "@/class.html"}, "class.html", ""},
        {"quorvel", {"--record", "@/session.txt"}, "session.txt", ""},
        {"quorvel-replay", {"--shots", "@"}, "first.png", "shot:first Esc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.name);
        const pupil b = makeb();
        const std::string dir = classfolder(), at = dir + "/" + c.name;
        writefile(dir + "/QUORVEL.CSV", std::string(journalhead));
        symlink(b.victim.c_str(), at.c_str());
        lchown(at.c_str(), pupila, pupils);
        std::vector<std::string> argv;
        for (const std::string& a : c.argv)
            argv.push_back(a[0] == '@' ? dir + a.substr(1) : a);
        const childresult r = runb(b, dir, c.program, argv, c.input);
        if (r.status == 125)
            GTEST_SKIP() << "cannot become another user here";
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out.rfind("zindrako: " + at +
                                  " is a symbolic link in a folder other users may write: it is not followed\n",
                              0),
                  0u)
            << r.out;
        EXPECT_EQ(readfile(b.victim), hello);
    }
    // zindrako refuses the recording's link itself, before anything is
    // made or said.
    const pupil b = makeb();
    const std::string dir = classfolder(), at = dir + "/session.txt";
    symlink(b.victim.c_str(), at.c_str());
    lchown(at.c_str(), pupila, pupils);
    const childresult r = runb(b, dir, "zindrako", {"--data", dir, "--record", at}, "Esc");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "zindrako: --record " + at +
                  ": cannot write it: it is a symbolic link in a folder other users may write\n");
    EXPECT_EQ(readfile(b.victim), hello);
}

TEST(shared, aFolderOfBsReachedThroughAsLinkIsHostileGroundToo)
{
    // A's link in the class folder leads to a folder of B's own: B's game,
    // started by zindrako, follows no link there (zindrako tells the game
    // how it came there), so a link in it reaches none of B's other files.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const std::string own = b.home + "/game", dir = classfolder(), data = dir + "/7b";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(symlink(b.victim.c_str(), (own + "/QUORVEL.CSV").c_str()), 0);
    lchown((own + "/QUORVEL.CSV").c_str(), pupilb, pupilb);
    chown(own.c_str(), pupilb, pupilb);
    symlink(own.c_str(), data.c_str());
    lchown(data.c_str(), pupila, pupils);
    const childresult r = runb(b, dir, "zindrako", {"--data", data}, rightgames(1, 1, nowait));
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(boxed(r.out), "zindrako: high scores are kept in " + data + "/QUORVEL.HSC\nzindrako: " + own +
                                "/QUORVEL.CSV is a symbolic link in a folder other users may write: it is not "
                                "followed\n" +
                                linesline(16, own + "/QUORVEL.CSV"));
    EXPECT_EQ(readfile(b.victim), hello);
    EXPECT_EQ(firstname(readfile(own + "/QUORVEL.HSC")), "player 0");
}

TEST(shared, aJournalAndLockHardLinkedElsewhereLeaveEveryLineWaiting)
{
    // Pupil A links the journal and the lock into A's home: B's game writes
    // into neither, says so, and keeps every entry and line waiting until
    // the links are gone.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be two pupils";
    const pupil b = makeb();
    const std::string dir = classfolder(), csv = dir + "/QUORVEL.CSV", lock = dir + "/QUORVEL.HSC.lock",
                      ahome = scratchdir();
    writefile(csv, std::string(journalhead));
    writefile(lock, std::string());
    for (const std::string& f : {csv, lock}) {
        chown(f.c_str(), pupilb, pupils);
        chmod(f.c_str(), 0660);
    }
    ASSERT_EQ(link(csv.c_str(), (ahome + "/journal").c_str()), 0);
    ASSERT_EQ(link(lock.c_str(), (ahome + "/lock").c_str()), 0);
    childresult r = playb(b, dir, rightgames(3, 3, nowait));
    if (r.status == 125)
        GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(r.status, 0);
    const std::string linked = " has other names (hard links) in a folder other users may write: it is not written\n";
    EXPECT_EQ(boxed(r.out), "zindrako: " + csv + linked + "zindrako: " + lock + linked +
                                entriesline(3, dir + "/QUORVEL.HSC") + linesline(48, csv));
    EXPECT_EQ(journallines(readfile(csv)), 0);

    unlink((ahome + "/journal").c_str());
    unlink((ahome + "/lock").c_str());
    r = playb(b, dir, "Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(journallines(readfile(csv)), 48);
    EXPECT_EQ(filled(readfile(dir + "/QUORVEL.HSC"), 0), 3);
}
