// Disk faults met by the whole program: a full disk, a directory or file it
// may not write, a directory where the score file should be, and links
// planted at its temporary names. In each the game plays on, says in one
// line what it refused, and loses nothing that was on the disk.
#include "quorvel/journal/journal.h"
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
const uint32_t seed = 3;
const std::vector<std::string> args = {"--seed", "3", "--date", "2001-03-05"};

int nowait(int, int) { return 0; }

// One easy game, every answer right: its score qualifies in any table that
// is not full of better ones, and the viewer it opens is photographed.
const std::string& onegame()
{
    static const std::string script = rightgames(seed, 1, nowait, true);
    return script;
}

// A score file with a few good players in table 0 and one in table 4.
std::vector<uint8_t> oldfile()
{
    std::vector<uint8_t> img(hsize, 0);
    for (int p = 0; p < 5; p++) {
        size_t o = size_t(p * 43);
        std::string name = "old player " + std::to_string(p);
        std::copy(name.begin(), name.end(), img.begin() + long(o));
        uint32_t s = uint32_t(90000 - 1000 * p);
        img[o + 32] = uint8_t(s >> 24), img[o + 33] = uint8_t(s >> 16), img[o + 34] = uint8_t(s >> 8),
                img[o + 35] = uint8_t(s);
        img[o + 36] = '0', img[o + 37] = '1', img[o + 38] = 2, img[o + 39] = '1', img[o + 40] = '9', img[o + 41] = '9',
                img[o + 42] = '9';
    }
    img[4 * 8600] = 'Q';
    return img;
}

struct played {
    int status;
    std::string out;
    std::vector<uint8_t> viewer;  // the viewer's screen after the save
};

played play(const std::string& dir, const std::function<void()>& prepare = {})
{
    std::string shots = scratchdir();
    chmod(shots.c_str(), 0777);
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--shots", shots});
    childresult r = runreplay(dir, onegame(), a, prepare);
    return {r.status, r.out, readfile(shots + "/viewer0.png")};
}

// What the game shows and saves on a sound disk, starting with `file`
// (none when empty).
struct reference {
    played game;
    std::vector<uint8_t> saved;
};
reference sound(const std::vector<uint8_t>& file)
{
    std::string dir = gamedir();
    if (!file.empty())
        writefile(dir + "/QUORVEL.HSC", file);
    reference r{play(dir), readfile(dir + "/QUORVEL.HSC")};
    EXPECT_EQ(r.game.status, 0) << r.game.out;
    EXPECT_FALSE(r.game.viewer.empty());
    return r;
}

const std::vector<std::string> fontsonly = {"QUORFONT.BMP", "QUORFONT.BMX"};
const std::vector<std::string> withscores = {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.HSC"};
// The same with the journal of the games played beside them.
const std::vector<std::string> fontsjournal = {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.CSV"};
const std::vector<std::string> withjournal = {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.CSV", "QUORVEL.HSC"};
// After a save was tried, with the journal: the lock that saves take is kept
// beside the score file.
const std::vector<std::string> fontsandlock = {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.CSV", "QUORVEL.HSC.lock"};
const std::vector<std::string> withlock = {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.CSV", "QUORVEL.HSC",
                                           "QUORVEL.HSC.lock"};

// A tmpfs of `kb` KB mounted on a new directory, unmounted at the end;
// mounted is false where the machine does not allow it.
struct tmpfs {
    std::string dir = scratchdir();
    bool mounted;
    explicit tmpfs(int kb)
    {
        mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + std::to_string(kb) + "k").c_str()) == 0;
    }
    ~tmpfs()
    {
        if (mounted)
            umount2(dir.c_str(), MNT_DETACH);
    }
};

void copyfonts(const std::string& to)
{
    std::string from = gamedir();
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        writefile(to + "/" + f, readfile(from + "/" + f));
}

uint64_t freebytes(const std::string& dir)
{
    struct statvfs v;
    return statvfs(dir.c_str(), &v) == 0 ? uint64_t(v.f_bavail) * v.f_frsize : 0;
}

// Files may not grow past 30000 bytes, as if the disk filled up there. The
// signal such a write raises keeps its default action, which would end the
// game: the game itself has to make it a failed write.
void smallfiles()
{
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit lim{30000, 30000};
    setrlimit(RLIMIT_FSIZE, &lim);
}
}  // namespace

TEST(disk, fullDiskKeepsTheOldFileAndTheGameGoesOn)
{
    const std::vector<uint8_t> old = oldfile();
    const reference withold = sound(old), without = sound({});

    // A disk with room for the fonts and the old file but not for a second
    // copy of it; another with room for the fonts only.
    {
        tmpfs disk(80);
        if (disk.mounted) {
            copyfonts(disk.dir);
            writefile(disk.dir + "/QUORVEL.HSC", old);
            ASSERT_LT(freebytes(disk.dir), uint64_t(hsize));
            played p = play(disk.dir);
            EXPECT_EQ(p.status, 0);
            EXPECT_EQ(waitline(p.out, 1, disk.dir + "/QUORVEL.HSC"), "");
            EXPECT_EQ(p.viewer, withold.game.viewer) << "the new entry is shown all the same";
            EXPECT_EQ(readfile(disk.dir + "/QUORVEL.HSC"), old);
            EXPECT_EQ(names(disk.dir), withlock);
        } else {
            std::printf("no tmpfs can be mounted here: the full tmpfs is not tried\n");
        }
    }
    {
        tmpfs disk(20);
        if (disk.mounted) {
            copyfonts(disk.dir);
            ASSERT_LT(freebytes(disk.dir), uint64_t(hsize));
            played p = play(disk.dir);
            EXPECT_EQ(p.status, 0);
            EXPECT_EQ(p.viewer, without.game.viewer);
            EXPECT_EQ(names(disk.dir), fontsandlock);
        }
    }

    // The same through a file size limit, which any machine allows.
    std::string dir = gamedir();
    writefile(dir + "/QUORVEL.HSC", old);
    const std::string home = scratchdir();
    keepprivate(home);
    played p = play(dir, smallfiles);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(waitline(p.out, 1, dir + "/QUORVEL.HSC"), "");
    EXPECT_EQ(p.viewer, withold.game.viewer);
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), old);
    EXPECT_EQ(names(dir), withlock);

    // Once there is room again, the next start saves the entry that
    // waited, before its menu.
    childresult looked = runreplay(dir, "Esc", args);
    keepprivate("");
    EXPECT_EQ(looked.status, 0);
    EXPECT_EQ(looked.out, "");
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), withold.saved);
}

TEST(disk, readOnlyDirectoryRewritesAWritableFileInPlace)
{
    const std::vector<uint8_t> old = oldfile();
    int tried = 0;

    // The program without root's rights, in a directory it may not write;
    // the score file itself is writable, so it is loaded, and saved in
    // place as no temporary file can be made beside it. No journal can be
    // made there: the game plays on, its lines waiting in the outbox.
    {
        std::string dir = gamedir();
        writefile(dir + "/QUORVEL.HSC", old);
        chmod((dir + "/QUORVEL.HSC").c_str(), 0666);
        chmod((dir + "/QUORFONT.BMP").c_str(), 0644);
        chmod((dir + "/QUORFONT.BMX").c_str(), 0644);
        chmod(dir.c_str(), 0555);
        played p = play(dir, [] {
            // Not tried where that user may not run the program at all.
            if (setgid(65534) != 0 || setuid(65534) != 0 || access(QUORVEL_BIN_DIR "/quorvel-replay", X_OK) != 0)
                _exit(125);
        });
        if (p.status != 125 && geteuid() == 0) {
            tried++;
            EXPECT_EQ(p.status, 0) << p.out;
            EXPECT_EQ(boxed(p.out), linesline(16, dir + "/QUORVEL.CSV"));
            const reference good = sound(old);
            EXPECT_EQ(p.viewer, good.game.viewer);
            EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), good.saved);
            EXPECT_EQ(names(dir), withscores);
        }
        chmod(dir.c_str(), 0755);
    }

    // A read-only mount, which stops root too: nothing on it can be opened
    // for writing, so the score file counts as absent, and the entry waits.
    {
        std::string dir = gamedir(), view = scratchdir();
        writefile(dir + "/QUORVEL.HSC", old);
        if (mount(dir.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            if (mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
                tried++;
                played p = play(view);
                EXPECT_EQ(p.status, 0) << p.out;
                EXPECT_EQ(boxed(p.out), entriesline(1, view + "/QUORVEL.HSC") + linesline(16, view + "/QUORVEL.CSV"));
                EXPECT_EQ(p.viewer, sound({}).game.viewer);
                EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), old);
                EXPECT_EQ(names(dir), withscores);
            }
            umount2(view.c_str(), MNT_DETACH);
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "neither another user nor a read-only mount is available here";
}

TEST(disk, readOnlyFileAndDirectoryCountAsAbsentAndStay)
{
    const std::vector<uint8_t> old = oldfile();
    const reference fresh = sound({});

    // A file without write permission: even root leaves it alone.
    std::string dir = gamedir(), hsc = dir + "/QUORVEL.HSC";
    writefile(hsc, old);
    chmod(hsc.c_str(), 0444);
    played p = play(dir);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(waitline(p.out, 1, hsc), "");
    EXPECT_EQ(p.viewer, fresh.game.viewer) << "the tables start empty";
    EXPECT_EQ(readfile(hsc), old);
    struct stat st;
    ASSERT_EQ(stat(hsc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(names(dir), withjournal);

    // A directory of that name, with something in it.
    dir = gamedir(), hsc = dir + "/QUORVEL.HSC";
    ASSERT_EQ(mkdir(hsc.c_str(), 0755), 0);
    writefile(hsc + "/inside", old);
    p = play(dir);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(waitline(p.out, 1, hsc, "zindrako: " + hsc + " is a folder, not a file: it is left alone\n"), "");
    EXPECT_EQ(p.viewer, fresh.game.viewer);
    EXPECT_EQ(names(hsc), std::vector<std::string>{"inside"});
    EXPECT_EQ(readfile(hsc + "/inside"), old);
    EXPECT_EQ(names(dir), withjournal);
}

TEST(disk, linksAtTheTemporaryNamesAreNeverFollowed)
{
    const std::vector<uint8_t> old = oldfile();
    const reference good = sound(old);
    std::string dir = gamedir(), elsewhere = scratchdir();
    std::string victim = elsewhere + "/victim", nowhere = elsewhere + "/nowhere";
    writefile(dir + "/QUORVEL.HSC", old);
    writefile(victim, std::string("not a score file"));

    // The temporary names carry the process number: the links are made by
    // the child itself, just before it becomes the game. The first names
    // point at a file elsewhere, the next at a name that does not exist.
    played p = play(dir, [&] {
        const std::string base = "QUORVEL.HSC.tmp" + std::to_string(getpid()) + "-";
        for (int n = 0; n < 4; n++)
            if (symlink((n < 2 ? victim : nowhere).c_str(), (base + std::to_string(n)).c_str()) != 0)
                _exit(126);
    });
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.viewer, good.game.viewer);
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), good.saved) << "saved under the next free name";
    EXPECT_EQ(readfile(victim),
              std::vector<uint8_t>({'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'o', 'r', 'e', ' ', 'f', 'i', 'l', 'e'}));
    EXPECT_FALSE(exists(nowhere));
    int links = 0;
    for (const std::string& name : names(dir)) {
        struct stat st;
        if (name.rfind("QUORVEL.HSC.tmp", 0) == 0 && lstat((dir + "/" + name).c_str(), &st) == 0)
            links += S_ISLNK(st.st_mode);
    }
    EXPECT_EQ(links, 4) << "the links are left as they were";
    EXPECT_EQ(names(dir).size(), 9u);  // the fonts, the file, its lock, the journal and the links
}

TEST(disk, fifosInPlaceOfTheGameFilesDoNotHoldItUp)
{
    // Opening a FIFO waits for a writer that never comes: a font file of
    // that kind must fail to load, a score file count as absent.
    const reference fresh = sound({});
    for (const char* name : {"QUORFONT.BMP", "QUORFONT.BMX", "QUORVEL.HSC"}) {
        std::string dir = gamedir(), path = dir + "/" + name;
        unlink(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        std::string shots = scratchdir();
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--shots", shots});
        childresult r = runreplay(dir, onegame(), a, {}, 10000);
        struct stat st;
        EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << name;
        if (std::string(name) == "QUORVEL.HSC") {
            EXPECT_EQ(r.status, 0) << name;
            EXPECT_EQ(waitline(r.out, 1, path, "zindrako: " + path + " is a FIFO, not a file: it is left alone\n"), "");
            EXPECT_EQ(readfile(shots + "/viewer0.png"), fresh.game.viewer);
        } else {
            EXPECT_EQ(r.status, 1) << name << (r.status == -1 ? ": hung" : "");
            EXPECT_EQ(r.out, "Font is depenetrated. Egglamer!!\n") << name;
        }
    }
}

TEST(disk, anEntryThatCanWaitNowhereIsToldLost)
{
    // No private folder to keep an outbox in, and a folder in the score
    // file's place: the entry cannot be saved or kept, and the game says so.
    const std::string dir = gamedir(), hsc = dir + "/QUORVEL.HSC";
    ASSERT_EQ(mkdir(hsc.c_str(), 0755), 0);
    const played p = play(dir, [] {
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
    });
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, "zindrako: " + hsc + " is a folder, not a file: it is left alone\n" +
                         "zindrako: 1 entry could not be saved, nor kept in an outbox (no HOME): it is lost\n");
}

TEST(disk, aJournalTheGameCannotWriteKeepsItsLinesWaiting)
{
    // A journal without write permission, and one at a file size limit
    // (as on a full disk, the last line cut): the lines of the game wait in
    // the outbox, and the next start that can write them does, each once.
    jline filler;
    filler.time = filler.game = "2001-03-04T10:00:00+00:00";
    filler.mode = "1";
    const std::string row = jrow(filler);
    struct {
        const char* what;
        mode_t mode;
        size_t rows;  // of filler, before the game
        std::function<void()> limit;
        bool entrywaits;  // a new score file is beyond the limit too
    } cases[] = {
        {"read-only", 0444, 0, {}, false},
        {"at the limit", 0644, (30000 - std::strlen(journalhead)) / row.size(), smallfiles, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = gamedir(), csv = dir + "/QUORVEL.CSV", home = scratchdir();
        std::string text = journalhead;
        for (size_t k = 0; k < c.rows; k++)
            text += row;
        writefile(csv, text);
        chmod(csv.c_str(), c.mode);
        keepprivate(home);
        const played p = play(dir, c.limit);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(boxed(p.out), (c.entrywaits ? entriesline(1, dir + "/QUORVEL.HSC") : "") + linesline(16, csv));
        chmod(csv.c_str(), 0644);
        const childresult next = runreplay(dir, "Esc", args);
        keepprivate("");
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.out, "");
        jbook b;
        const std::vector<uint8_t> after = readfile(csv);
        jparsetext(std::string(after.begin(), after.end()), b);
        EXPECT_EQ(b.lines.size(), c.rows + 16);
    }
}
