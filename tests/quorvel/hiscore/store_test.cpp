// The score image, its accessors, and loading and saving QUORVEL.HSC.
#include "quorvel/shell/shell.h"
#include "tests/quorvel/hiscore/hstest.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (uint8_t& b : v) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return v;
}

// Runs `fn` in a child process (as the unprivileged user when the tests run
// as root, if `drop`) and gives its exit status.
template <class F> int inchild(bool drop, F fn)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (drop && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        fn();
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

const std::string hsc = "QUORVEL.HSC";

}  // namespace

using hiscore_store = hiscoredir;

TEST_F(hiscore_store, scoresAreBigEndianSigned)
{
    loadhi();
    struct {
        uint8_t b[4];
        int32_t want;
    } cases[] = {
        {{0x00, 0x00, 0x01, 0x00}, 256},        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647}, {{0x80, 0x00, 0x00, 0x00}, -2147483647 - 1},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
    };
    for (auto& c : cases) {
        for (int k = 0; k < 4; k++)
            hiwrite(uint16_t(hoff(2, 7, 32 + k)), c.b[k]);
        EXPECT_EQ(getscorehi(2, 7), c.want);
        EXPECT_EQ(getscorehi(2, 6), 0);
        EXPECT_EQ(getscorehi(2, 8), 0);
    }
}

TEST_F(hiscore_store, entryBytesLieAtTheirOffsets)
{
    loadhi();
    putcharhi(3, 5, 0, 321);  // 0x141: only the low 8 bits are kept
    EXPECT_EQ(getcharhi(3, 5, 0), 65);
    EXPECT_EQ(hiread(uint16_t(3 * 8600 + 5 * 43)), 65);
    EXPECT_EQ(hiread(uint16_t(3 * 8600 + 5 * 43 + 1)), 0);

    putcharhi(6, 199, 42, 0x1FE);  // the very last byte of the image
    EXPECT_EQ(hiread(60199), 0xFE);
    putcharhi(0, 0, 0, 7);
    EXPECT_EQ(hiread(0), 7);
    hiwrite(8600 + 43 + 2, 99);
    EXPECT_EQ(getcharhi(1, 1, 2), 99);

    std::vector<uint8_t> img = heldimage();
    int nonzero = 0;
    for (uint8_t b : img)
        nonzero += b != 0;
    EXPECT_EQ(nonzero, 4);
}

TEST_F(hiscore_store, noFileGivesEmptyTablesAndTheFirstSaveMakesIt)
{
    loadhi();
    EXPECT_EQ(heldimage(), std::vector<uint8_t>(hsize, 0));
    EXPECT_FALSE(exists(hsc));
    putcharhi(4, 10, 0, 'Q');
    savehi();
    std::vector<uint8_t> want(hsize, 0);
    want[hoff(4, 10)] = 'Q';
    EXPECT_EQ(readfile(hsc), want);
    EXPECT_EQ(listdir(dir), (std::vector<std::string>{"QUORFONT.BMP", "QUORFONT.BMX", hsc, hsc + ".lock"}));
}

TEST_F(hiscore_store, loadingAgainStartsFromEmptyTables)
{
    loadhi();
    hiwrite(500, 1);
    loadhi();
    EXPECT_EQ(hiread(500), 0);
}

TEST_F(hiscore_store, fullFileComesBackByteForByte)
{
    std::vector<uint8_t> bytes = pattern(hsize);
    writefile(hsc, bytes);
    loadhi();
    EXPECT_EQ(heldimage(), bytes);
    savehi();
    EXPECT_EQ(readfile(hsc), bytes);
    EXPECT_EQ(listdir(dir).size(), 4u);  // the font pair, the file and its lock
}

TEST_F(hiscore_store, longerFileIsCutToTheImageOnTheNextSave)
{
    std::vector<uint8_t> bytes = pattern(hsize + 100);
    writefile(hsc, bytes);
    loadhi();
    bytes.resize(hsize);
    EXPECT_EQ(heldimage(), bytes);
    savehi();
    EXPECT_EQ(readfile(hsc), bytes);
}

TEST(hiscore_file, shortFileEndsStartUpWithStatus100)
{
    for (size_t n : {size_t(0), size_t(1), size_t(hsize - 1)}) {
        std::string dir = gamedir();
        std::vector<uint8_t> bytes = pattern(n);
        writefile(dir + "/" + hsc, bytes);
        runresult r = replay(dir, "Esc");
        EXPECT_EQ(r.status, 100) << n;
        // The whole path, and what to do.
        EXPECT_EQ(r.out, dir + "/QUORVEL.HSC is shorter than 60200 bytes or could not be read: move it aside, "
                               "and the game starts with empty tables\n")
            << n;
        EXPECT_EQ(readfile(dir + "/" + hsc), bytes) << n;
    }
}

TEST(hiscore_file, fullFileStartsNormally)
{
    std::string dir = gamedir();
    writefile(dir + "/" + hsc, pattern(hsize));
    runresult r = replay(dir, "Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(hiscore_store, readOnlyFileCountsAsAbsentAndIsNeverChanged)
{
    std::vector<uint8_t> bytes = pattern(hsize);
    writefile(hsc, bytes);
    ASSERT_EQ(chmod(hsc.c_str(), 0444), 0);
    loadhi();
    EXPECT_EQ(heldimage(), std::vector<uint8_t>(hsize, 0));
    putcharhi(0, 0, 0, 'Z');
    savehi();
    EXPECT_EQ(getcharhi(0, 0, 0), 'Z');  // the change lasts in memory
    EXPECT_EQ(readfile(hsc), bytes);
    struct stat st;
    ASSERT_EQ(stat(hsc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(listdir(dir).size(), 3u);
}

TEST_F(hiscore_store, failedWriteOrFlushKeepsTheOldFile)
{
    std::vector<uint8_t> bytes = pattern(hsize);
    writefile(hsc, bytes);
    loadhi();
    putcharhi(5, 100, 3, 'x');
    // A write that stops after so many bytes; -1 for a failed flush.
    for (int32_t after : {0, 1000, hsize - 1, -1}) {
        if (after >= 0)
            pf_test_writefault(after);
        else
            pf_test_syncfault(true);
        savehi();
        EXPECT_EQ(readfile(hsc), bytes) << after;
        EXPECT_EQ(listdir(dir).size(), 4u) << after;  // the lock, and no temporary left behind
    }
    savehi();  // the fault has passed: now it is written
    bytes[hoff(5, 100, 3)] = 'x';
    EXPECT_EQ(readfile(hsc), bytes);
}

TEST_F(hiscore_store, fullDiskKeepsTheOldFile)
{
    std::vector<uint8_t> bytes = pattern(hsize);
    writefile(hsc, bytes);
    // Files may grow to 30000 bytes only: the write stops halfway, as on a
    // full disk.
    int st = inchild(false, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{30000, 30000};
        setrlimit(RLIMIT_FSIZE, &lim);
        loadhi();
        hiwrite(7, 7);
        savehi();
        _exit(getcharhi(0, 0, 7) == 7 ? 0 : 1);
    });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(readfile(hsc), bytes);
    EXPECT_EQ(listdir(dir).size(), 4u);
}

TEST_F(hiscore_store, directoryWithoutRoomForFilesMakesSavingDoNothing)
{
    // A directory that has been removed while the program runs in it.
    std::string gone = scratchdir();
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    loadhi();
    hiwrite(0, 1);
    savehi();
    EXPECT_EQ(hiread(0), 1);
    EXPECT_FALSE(exists(gone));

    // A directory the program may not write into.
    std::string locked = scratchdir();
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    int status = inchild(true, [&] {
        if (chdir(locked.c_str()) != 0)
            _exit(98);
        loadhi();
        hiwrite(0, 1);
        savehi();
        _exit(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(listdir(locked).empty());
}

TEST_F(hiscore_store, tooLittleMemoryEndsWithStatusOne)
{
    // What the rest of the program holds (the font) besides the image.
    loadhi();
    pf_test_memlimit(1 << 30);
    const int32_t others = (1 << 30) - pf_maxavail() - hsize;

    std::string out = dir + "/.out";
    for (int32_t limit : {0, others + hsize - 1}) {
        int status = inchild(false, [&] {
            std::freopen(out.c_str(), "w", stdout);
            pf_test_memlimit(limit);
            loadhi();
            _exit(50);
        });
        EXPECT_EQ(status, 1) << limit;
        std::vector<uint8_t> said = readfile(out);
        EXPECT_EQ(std::string(said.begin(), said.end()), "Not enough memory for my proooof hisystem!!\n");
    }
    pf_test_memlimit(others + hsize);  // exactly enough
    loadhi();
    EXPECT_EQ(pf_maxavail(), 0);
    hiwrite(60199, 1);
    EXPECT_EQ(getcharhi(6, 199, 42), 1);
}

TEST_F(hiscore_store, theMenusViewerShowsTheFileAsItIsNow)
{
    std::vector<uint8_t> start(hsize, 0), later(hsize, 0);
    putentry(start, 0, 0, "ANN", 5000);
    writefile("QUORVEL.HSC", start);
    loadhi();
    // With one copy of the game the viewer shows what was read.
    withkeys("\"8\" Esc \"9\"", menuloop);
    EXPECT_EQ(heldimage(), start);

    // A classmate's copy saves meanwhile: the viewer opened from the menu
    // shows that entry.
    putentry(later, 0, 0, "BOB", 9000);
    putentry(later, 0, 1, "ANN", 5000);
    writefile("QUORVEL.HSC", later);
    withkeys("\"8\" Esc \"9\"", menuloop);
    EXPECT_EQ(heldimage(), later);

    // A file that cannot be read then leaves the tables as they were.
    writefile("QUORVEL.HSC", std::vector<uint8_t>(100, 7));
    withkeys("\"8\" Esc \"9\"", menuloop);
    EXPECT_EQ(heldimage(), later);
}

namespace {
// An entry as the outbox keeps it: its table, then its 43 bytes.
std::vector<uint8_t> waitingentry(int mode, const std::string& name, int32_t value)
{
    std::vector<uint8_t> img(hsize, 0);
    putentry(img, mode, 0, name, value);
    std::vector<uint8_t> rec(44, uint8_t(mode));
    for (int k = 0; k < 43; k++)
        rec[size_t(1 + k)] = img[hoff(mode, 0, k)];
    return rec;
}

int32_t waitingcount()
{
    uint8_t recs[32 * 44];
    return pf_outboxget(hsc.c_str(), recs, 44, 32);
}

int copiesof(const std::vector<uint8_t>& img, int mode, const std::string& name)
{
    int n = 0;
    for (int p = 0; p < 200; p++)
        n += std::string(reinterpret_cast<const char*>(&img[hoff(mode, p)])) == name;
    return n;
}
}  // namespace

TEST_F(hiscore_store, entriesThatWaitAreSavedAtStartAndNeverTwice)
{
    // One that a save reported failed had reached the file all the same;
    // two others had not.
    std::vector<uint8_t> img(hsize, 0);
    putentry(img, 2, 0, "reached", 500);
    putentry(img, 2, 1, "lower", 100);
    writefile(hsc, img);
    for (const auto& e : {waitingentry(2, "reached", 500), waitingentry(2, "middle", 300), waitingentry(5, "other", 9)})
        ASSERT_EQ(pf_outboxput(hsc.c_str(), e.data(), int32_t(e.size())), 0);
    loadhi();
    const std::vector<uint8_t> saved = readfile(hsc);
    EXPECT_EQ(heldimage(), saved);
    EXPECT_EQ(copiesof(saved, 2, "reached"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[hoff(2, 1)])), "middle");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[hoff(2, 2)])), "lower");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[hoff(5, 0)])), "other");
    EXPECT_EQ(waitingcount(), 0);
}

TEST_F(hiscore_store, aSaveReportedFailedAfterItsBytesIsNotEnteredAgain)
{
    // In a folder it may not write the save goes in place: the flush fails
    // after every byte is written, so the entry waits, and the next save
    // finds it in the file.
    writefile(hsc, std::vector<uint8_t>(hsize, 0));
    ASSERT_EQ(chmod(hsc.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const std::string home = privatehome();
    const int st = inchild(true, [&home] {
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        loadhi();
        const std::vector<uint8_t> e = waitingentry(0, "twice?", 700);
        const uint16_t n = makeroomhi(0, 700);
        for (uint16_t pos = 0; pos < 43; pos++)
            putcharhi(0, n, pos, e[1 + pos]);
        pf_test_syncfault(true);
        mergehi(0, n);
        if (waitingcount() != 1)
            _exit(2);
        loadhi();  // the next start
        _exit(waitingcount() == 0 ? 0 : 3);
    });
    chmod(dir.c_str(), 0755);
    if (st == 99)
        GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(st, 0);
    EXPECT_EQ(copiesof(readfile(hsc), 0, "twice?"), 1);
}

TEST_F(hiscore_store, aLockHeldTooLongLeavesTheEntryWaitingAndTheFileAlone)
{
    std::vector<uint8_t> img(hsize, 0);
    putentry(img, 0, 0, "first", 900);
    writefile(hsc, img);
    loadhi();
    const pid_t holder = holdlock("QUORVEL.HSC.lock");
    ASSERT_GT(holder, 0);
    pf_test_lockwait(50);
    const uint16_t n = makeroomhi(0, 800);
    putcharhi(0, n, 0, 'w');
    for (uint16_t pos = 32; pos < 36; pos++)
        putcharhi(0, n, pos, uint16_t(pos == 34 ? 800 >> 8 : pos == 35 ? 800 & 0xFF : 0));
    EXPECT_EQ(mergehi(0, n), n) << "shown where it was entered";
    EXPECT_EQ(readfile(hsc), img) << "nothing written without the lock";
    EXPECT_EQ(waitingcount(), 1);
    release(holder);
    pf_test_lockwait(-1);
    loadhi();  // the next start saves it
    EXPECT_EQ(waitingcount(), 0);
    EXPECT_EQ(copiesof(readfile(hsc), 0, "w"), 1);
}
