// Replacing a file whole, so that it is always the old or the new one.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/support.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
std::vector<std::string> listing(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

class replacing : public testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = scratchdir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        pf_test_writefault(-1);
        pf_test_syncfault(false);
    }
};

const std::vector<uint8_t> oldbytes(100, 0x11), newbytes(60200, 0x22);

// Bytes handed over as pf_replacemade takes them, in pieces of uneven
// sizes (one of them empty); the producer gives up before piece `stop`
// (never at -1) and counts how often it is asked.
struct pieces {
    std::vector<uint8_t> bytes;
    int stop = -1;
    int asked = 0;
};

bool producepieces(void* ctx, pf_put put, void* sink)
{
    pieces& p = *static_cast<pieces*>(ctx);
    p.asked++;
    size_t at = 0;
    for (int k = 0; at < p.bytes.size(); k++) {
        if (k == p.stop)
            return false;
        const size_t n = std::min(p.bytes.size() - at, size_t(k * 2411 % 9000));
        if (!put(sink, p.bytes.data() + at, int32_t(n)))
            return false;
        at += n;
    }
    return true;
}

// Saves the bytes whole (pf_replacefile) or in pieces (pf_replacemade).
int save(bool inpieces, const char* name, const std::vector<uint8_t>& bytes, int stop = -1)
{
    if (!inpieces)
        return pf_replacefile(name, bytes.data(), int32_t(bytes.size()));
    pieces p{bytes, stop};
    return pf_replacemade(name, producepieces, &p);
}
}  // namespace

TEST_F(replacing, createsAndReplaces)
{
    ASSERT_EQ(pf_replacefile("F.DAT", oldbytes.data(), int32_t(oldbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), oldbytes);
    chmod("F.DAT", 0640);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
    struct stat st;
    ASSERT_EQ(stat("F.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"});
}

TEST_F(replacing, failedWriteOrFlushLeavesTheOldFileAndNoTemporary)
{
    writefile("F.DAT", oldbytes);
    // A write that stops after so many bytes; -1 for a flush that fails
    // once every byte is written.
    for (int32_t after : {0, 1, 4096, 60199, -1}) {
        if (after >= 0)
            pf_test_writefault(after);
        else
            pf_test_syncfault(true);
        EXPECT_NE(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0) << after;
        EXPECT_EQ(readfile("F.DAT"), oldbytes) << after;
        EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"}) << after;
    }
    // Each fault fires once.
    EXPECT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
}

// A file made in pieces is written as they come, into the same temporary
// file: it replaces the old one whole or not at all, whether a write or
// the flush fails or the producer gives up part way.
TEST_F(replacing, aFileMadeInPiecesReplacesTheOldWholeOrNotAtAll)
{
    writefile("F.DAT", oldbytes);
    ASSERT_EQ(chmod("F.DAT", 0640), 0);
    const struct {
        int32_t writefault;  // -1: none; -2: the flush fails
        int stop;
    } cases[] = {{0, -1}, {1, -1}, {5000, -1}, {60199, -1}, {-2, -1}, {-1, 0}, {-1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.writefault << " " << c.stop);
        if (c.writefault >= 0)
            pf_test_writefault(c.writefault);
        pf_test_syncfault(c.writefault == -2);
        EXPECT_NE(save(true, "F.DAT", newbytes, c.stop), 0);
        EXPECT_EQ(readfile("F.DAT"), oldbytes);
        EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"});
    }
    std::vector<uint8_t> made(60200);
    for (size_t k = 0; k < made.size(); k++)
        made[k] = uint8_t(k * 13 + k / 256);
    pieces p{made};
    ASSERT_EQ(pf_replacemade("F.DAT", producepieces, &p), 0);
    EXPECT_EQ(readfile("F.DAT"), made);
    EXPECT_EQ(p.asked, 1) << "a file replaced is made once";
    struct stat st;
    ASSERT_EQ(stat("F.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"});
}

TEST_F(replacing, readOnlyFileAndDirectoryAreNeverReplaced)
{
    writefile("F.DAT", oldbytes);
    chmod("F.DAT", 0444);
    EXPECT_NE(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), oldbytes);
    EXPECT_LT(pf_open("F.DAT", pf_readwrite), 0);
    int f = pf_open("F.DAT", pf_read);
    EXPECT_GE(f, 0);
    pf_close(f);

    mkdir("D.DAT", 0755);
    EXPECT_NE(pf_replacefile("D.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_LT(pf_open("D.DAT", pf_read), 0);
    EXPECT_EQ(listing(dir).size(), 2u);
}

TEST_F(replacing, aFileExchangedAfterItWasReadIsLeftAsItIs)
{
    // Another file renamed into its place after the read: refused, said,
    // and left as it is; so is a file where the caller found none.
    const std::vector<uint8_t> theirs(100, 0x33);
    writefile("F.DAT", oldbytes);
    int read = pf_open("F.DAT", pf_readwrite);
    ASSERT_GE(read, 0);
    writefile("OTHER", theirs);
    ASSERT_EQ(rename("OTHER", "F.DAT"), 0);
    testing::internal::CaptureStderr();
    EXPECT_NE(pf_replaceread(read, "F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_NE(pf_replaceread(-1, "F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zindrako: " + dir +
                  "/F.DAT was exchanged for another file or a link while it was saved: it is left as it is\n");
    EXPECT_EQ(readfile("F.DAT"), theirs);
    pf_close(read);

    // The file as read, or none where none was, is replaced.
    read = pf_open("F.DAT", pf_readwrite);
    EXPECT_EQ(pf_replaceread(read, "F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    pf_close(read);
    EXPECT_EQ(pf_replaceread(-1, "G.DAT", oldbytes.data(), int32_t(oldbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
    EXPECT_EQ(readfile("G.DAT"), oldbytes);
    EXPECT_EQ(names(dir), std::vector<std::string>({"F.DAT", "G.DAT"}));
}

TEST_F(replacing, aFileExchangedWithALinkWhileItIsSavedIsLeftAsItIs)
{
    // In a folder others may write, the file and a link to a file elsewhere
    // exchange names while the save writes: the save does not take the
    // link's place, and the file, under the link's name, is whole.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    const std::string elsewhere = scratchdir() + "/victim";
    writefile(elsewhere, std::string("victim"));
    writefile("F.DAT", oldbytes);
    ASSERT_EQ(symlink(elsewhere.c_str(), "L"), 0);
    const int read = pf_open("F.DAT", pf_readwrite);
    ASSERT_GE(read, 0);
    pf_test_savedelay(100);
    std::thread other([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        renameat2(AT_FDCWD, "F.DAT", AT_FDCWD, "L", RENAME_EXCHANGE);
    });
    testing::internal::CaptureStderr();
    const int r = pf_replaceread(read, "F.DAT", newbytes.data(), int32_t(newbytes.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    other.join();
    pf_test_savedelay(0);
    pf_close(read);
    EXPECT_NE(r, 0);
    EXPECT_EQ(said, "zindrako: " + dir +
                        "/F.DAT was exchanged for another file or a link while it was saved: it is left as it is\n");
    struct stat st;
    ASSERT_EQ(lstat("F.DAT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(dir + "/L"), oldbytes);
    EXPECT_EQ(readfile(elsewhere), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
    EXPECT_EQ(names(dir), std::vector<std::string>({"F.DAT", "L"})) << "the new file is removed";
}

TEST_F(replacing, neverWritesThroughALinkAtTheTemporaryName)
{
    std::string elsewhere = scratchdir() + "/victim";
    writefile(elsewhere, oldbytes);
    std::string temp = "F.DAT.tmp" + std::to_string(getpid()) + "-0";
    ASSERT_EQ(symlink(elsewhere.c_str(), temp.c_str()), 0);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
    EXPECT_EQ(readfile(elsewhere), oldbytes);
}

TEST_F(replacing, replacesWhatALinkPointsTo)
{
    std::string real = scratchdir() + "/real.dat";
    writefile(real, oldbytes);
    ASSERT_EQ(symlink(real.c_str(), "F.DAT"), 0);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    struct stat st;
    ASSERT_EQ(lstat("F.DAT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(real), newbytes);
}

namespace {
// Runs `child` in a child process, as uid and gid 65534 when `nobody`, and
// gives its exit status; 125 when it could not become nobody.
int inchild(bool nobody, const std::function<int()>& child)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        _exit(child());
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void age(const std::string& path, int seconds)
{
    const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), then), 0);
}
}  // namespace

TEST_F(replacing, removesOnlyOldTemporaryFilesWhoseLockIsFree)
{
    // The process numbers in the names do not matter: a file whose writer
    // is gone is unlocked, and old.
    const std::vector<std::string> abandoned = {"F.DAT.tmp1-0", "F.DAT.tmp99999999-3"};
    for (const std::string& a : abandoned) {
        writefile(a, oldbytes);
        age(a, 60);
    }
    // Kept: a fresh one (its writer may be about to lock it), another
    // file's, one whose writer, a live process, holds its lock, and old
    // files of names a save never makes (the player's, another program's).
    const std::vector<std::string> keep = {"F.DAT.tmp7-0", "G.DAT.tmp1-0", "F.DAT.tmp2-0",
                                           "F.DAT.tmp",    "F.DAT.tmpx",   "F.DAT.tmp1-0.bak"};
    for (const std::string& k : keep) {
        writefile(k, oldbytes);
        if (k != "F.DAT.tmp7-0")
            age(k, 60);
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    if (writer == 0) {
        int fd = open("F.DAT.tmp2-0", O_RDWR);
        char b = flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (write(ready[1], &b, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 1);

    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    for (const std::string& a : abandoned)
        EXPECT_FALSE(exists(a)) << a;
    for (const std::string& k : keep)
        EXPECT_TRUE(exists(k)) << k;
}

TEST_F(replacing, aLiveWriterInAnotherPidNamespaceKeepsItsTemporaryFile)
{
    // Its process number means nothing here; its lock does. The writer is
    // the first process of a new pid namespace, so killing the unshare that
    // made it ends everything in there.
    pid_t gone = fork();  // a process number nobody here has any more
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string temp = "F.DAT.tmp" + std::to_string(gone) + "-0";
    writefile(temp, oldbytes);
    age(temp, 60);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t unshare = fork();
    if (unshare == 0) {
        dup2(out[1], 1);
        close(out[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("unshare", "unshare", "-pf", "--kill-child", "flock", "-x", temp.c_str(), "sh", "-c",
               "echo locked; exec sleep 60", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char said[8] = {};
    const bool locked = read(out[0], said, 6) == 6 && std::string(said) == "locked";
    close(out[0]);
    if (locked) {
        EXPECT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
        EXPECT_TRUE(exists(temp));
    }
    kill(unshare, SIGKILL);
    waitpid(unshare, nullptr, 0);
    if (!locked)
        GTEST_SKIP() << "no new pid namespace can be made here (or no unshare and flock)";
}

TEST_F(replacing, rootKeepsTheOwnerAndModeOfTheFileItReplaces)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    writefile("F.DAT", oldbytes);
    ASSERT_EQ(chown("F.DAT", 65534, 65534), 0);
    ASSERT_EQ(chmod("F.DAT", 0640), 0);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    struct stat st;
    ASSERT_EQ(stat("F.DAT", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
}

TEST_F(replacing, onlyTheReadAndWriteBitsOfTheOldFileAreKept)
{
    // The old file may be anybody's: a set-id, sticky or executable bit of
    // it never becomes one of the player's new file.
    const struct {
        mode_t old, kept;
    } cases[] = {{06777, 0666}, {07755, 0644}, {01640, 0640}, {0711, 0600}, {0664, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.old);
        writefile("F.DAT", oldbytes);
        ASSERT_EQ(chmod("F.DAT", c.old), 0);
        ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
        struct stat st;
        ASSERT_EQ(stat("F.DAT", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.kept);
        EXPECT_EQ(readfile("F.DAT"), newbytes);
        unlink("F.DAT");
    }
}

TEST_F(replacing, aReadOnlyFolderHoldingAWritableFileIsWrittenInPlace)
{
    for (bool inpieces : {false, true}) {
        SCOPED_TRACE(inpieces ? "in pieces" : "whole");
        // Longer than the new content, to show the excess is cut.
        writefile("F.DAT", std::vector<uint8_t>(70000, 0x11));
        ASSERT_EQ(chmod("F.DAT", 0666), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        // Root writes into any folder, so the save runs as nobody there.
        const int st = inchild(geteuid() == 0, [inpieces] {
            // Written in place but not flushed to the disk: not saved.
            pf_test_syncfault(true);
            if (save(inpieces, "F.DAT", newbytes) == 0)
                return 3;
            if (save(inpieces, "F.DAT", newbytes) != 0)
                return 1;
            const int lock = pf_lock("F.DAT");  // the file itself, lacking a lock file
            return lock >= 0 ? 0 : 2;
        });
        chmod(dir.c_str(), 0755);
        if (st == 125)
            GTEST_SKIP() << "cannot become nobody here";
        EXPECT_EQ(st, 0);
        EXPECT_EQ(readfile("F.DAT"), newbytes);
        EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"});
    }
}

TEST_F(replacing, inPlaceNothingIsWrittenUnlessAllOfItCanBe)
{
    // A file size limit below the new content's size: the rewrite would
    // stop part way, so it is not begun, and the file stays byte for byte.
    std::vector<uint8_t> old(60200);
    for (size_t k = 0; k < old.size(); k++)
        old[k] = uint8_t(k * 7);
    // The same in pieces, which are measured before any is written; and a
    // producer that gives up part way, before anything is written.
    const struct {
        rlim_t limit;
        bool inpieces;
        int stop;
    } cases[] = {{45 * 1024, false, -1}, {50 * 1024, false, -1}, {60199, false, -1},
                 {45 * 1024, true, -1},  {60199, true, -1},      {RLIM_INFINITY, true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.inpieces << " " << c.stop);
        writefile("F.DAT", old);
        ASSERT_EQ(chmod("F.DAT", 0666), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        const int st = inchild(geteuid() == 0, [c] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &lim);
            return save(c.inpieces, "F.DAT", newbytes, c.stop) != 0 ? 0 : 1;
        });
        chmod(dir.c_str(), 0755);
        if (st == 125)
            GTEST_SKIP() << "cannot become nobody here";
        EXPECT_EQ(st, 0);
        EXPECT_EQ(readfile("F.DAT"), old);
    }
}

TEST_F(replacing, aDanglingLinkGetsItsTargetMade)
{
    const std::string elsewhere = scratchdir();
    ASSERT_EQ(symlink((elsewhere + "/later/real.dat").c_str(), "F.DAT"), 0);
    // Its folder is not there yet: nothing is made, the link stays.
    EXPECT_NE(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    ASSERT_EQ(mkdir((elsewhere + "/later").c_str(), 0755), 0);
    // A relative link, through a second one.
    ASSERT_EQ(symlink("later/real.dat", (elsewhere + "/hop").c_str()), 0);
    ASSERT_EQ(unlink("F.DAT"), 0);
    ASSERT_EQ(symlink((elsewhere + "/hop").c_str(), "F.DAT"), 0);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    struct stat st;
    ASSERT_EQ(lstat("F.DAT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(elsewhere + "/later/real.dat"), newbytes);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
}

TEST_F(replacing, newFilesInAFolderAGroupSharesAreGroupWritable)
{
    const mode_t old = umask(022);
    for (mode_t folder : {mode_t(02770), mode_t(0770)}) {
        const std::string d = scratchdir();
        ASSERT_EQ(chmod(d.c_str(), folder), 0);
        const std::string f = d + "/F.DAT";
        ASSERT_EQ(pf_replacefile(f.c_str(), oldbytes.data(), int32_t(oldbytes.size())), 0);
        const int lock = pf_lock(f.c_str());
        EXPECT_GE(lock, 0);
        pf_unlock(lock);
        for (const std::string& made : {f, f + ".lock"}) {
            struct stat st;
            ASSERT_EQ(stat(made.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, folder & S_ISGID ? 0664u : 0644u) << made << " in " << std::oct << folder;
        }
    }
    umask(old);
}

TEST(sharedfolder, aFolderMadeInItIsTheGroupsAsItsFilesAre)
{
    // The first pupil's F12 makes screenshots/ under umask 077; every other
    // pupil of the group must be able to write into it.
    const mode_t old = umask(077);
    for (mode_t folder : {mode_t(02770), mode_t(0770)}) {
        const std::string d = scratchdir();
        ASSERT_EQ(chmod(d.c_str(), folder), 0);
        ASSERT_EQ(chdir(d.c_str()), 0);
        const int fd = pf_createin("screenshots", "a.png");
        ASSERT_GE(fd, 0);
        close(fd);
        struct stat sub, file;
        ASSERT_EQ(stat("screenshots", &sub), 0);
        ASSERT_EQ(stat("screenshots/a.png", &file), 0);
        const bool shared = folder & S_ISGID;
        EXPECT_EQ(sub.st_mode & 07777, shared ? 02770u : 0700u) << std::oct << folder;
        EXPECT_EQ(file.st_mode & 0777, shared ? 0660u : 0600u) << std::oct << folder;
    }
    umask(old);
}

TEST_F(replacing, theLockIsExclusiveAcrossProcesses)
{
    const int mine = pf_lock("F.DAT");
    ASSERT_GE(mine, 0);
    EXPECT_TRUE(exists("F.DAT.lock"));
    // Another process waits for it, and has it once it is released.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t other = fork();
    if (other == 0) {
        close(mine);  // the lock's descriptor came along with the fork
        char b = 1;
        if (write(ready[1], &b, 1) != 1)
            _exit(3);
        const auto t0 = std::chrono::steady_clock::now();
        const int lock = pf_lock("F.DAT");
        const auto waited = std::chrono::steady_clock::now() - t0;
        _exit(lock < 0 ? 1 : waited < std::chrono::milliseconds(150) ? 2 : 0);
    }
    char b;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pf_unlock(mine);
    int st = 0;
    waitpid(other, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    close(ready[0]);
    close(ready[1]);

    // Nothing to guard where nothing may be saved: no lock, and no lock file.
    writefile("R.DAT", oldbytes);
    chmod("R.DAT", 0444);
    mkdir("D.DAT", 0755);
    EXPECT_LT(pf_lock("R.DAT"), 0);
    EXPECT_LT(pf_lock("D.DAT"), 0);
    EXPECT_FALSE(exists("R.DAT.lock"));
    EXPECT_FALSE(exists("D.DAT.lock"));
}

TEST_F(replacing, aRequestToEndStillWaitsForAnotherCopysSave)
{
    // A signal or the window closed while another copy holds the lock (a
    // class logging out at once): the save still waits its bounded time,
    // and has the lock once the other copy lets go.
    const pid_t holder = holdlock("F.DAT.lock");
    ASSERT_GT(holder, 0);
    std::thread letgo([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release(holder);
    });
    const int st = inchild(false, [] {
        pf_askquit();
        return pf_lock("F.DAT") >= 0 ? 0 : 1;
    });
    letgo.join();
    EXPECT_EQ(st, 0) << "gave up at the first busy try";
}

TEST(reading, openSizeAndRead)
{
    ASSERT_EQ(chdir(scratchdir().c_str()), 0);
    writefile("R.DAT", newbytes);
    int f = pf_open("R.DAT", pf_readwrite);
    ASSERT_GE(f, 0);
    EXPECT_EQ(pf_filesize(f), 60200);
    std::vector<uint8_t> buf(70000);
    EXPECT_EQ(pf_readblock(f, buf.data(), 70000), 60200);
    EXPECT_EQ(pf_close(f), 0);
    EXPECT_LT(pf_open("NONE.DAT", pf_read), 0);
}

namespace {
// What may be planted at a name in a folder other users may write, aimed at
// `victim` elsewhere.
enum planted { symlinked, dangling, fifo, folder, hardlinked };

void plant(planted p, const std::string& at, const std::string& victim)
{
    switch (p) {
    case symlinked: ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0); break;
    case dangling: ASSERT_EQ(symlink((victim + ".new").c_str(), at.c_str()), 0); break;
    case fifo: ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); break;
    case folder: ASSERT_EQ(mkdir(at.c_str(), 0777), 0); break;
    case hardlinked: ASSERT_EQ(link(victim.c_str(), at.c_str()), 0); break;
    }
}
}  // namespace

TEST(sharedfolder, nothingPlantedLeadsASaveOutsideTheFolder)
{
    // The victim is a file of the player's in a folder of their own; the
    // shared folders are a class's (setgid, group-writable), a sticky one
    // and one anybody may write.
    for (mode_t mode : {mode_t(02770), mode_t(01777), mode_t(0777)}) {
        for (planted p : {symlinked, dangling, fifo, folder, hardlinked}) {
            for (const char* at : {"F.DAT", "F.DAT.lock", "J.CSV"}) {
                SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(p) + " at " + at);
                const std::string own = scratchdir(), victim = own + "/victim", shared = scratchdir();
                ASSERT_EQ(chmod(shared.c_str(), mode), 0);
                ASSERT_EQ(chdir(shared.c_str()), 0);
                writefile(victim, oldbytes);
                plant(p, at, victim);
                const std::string name = at;
                if (name == "J.CSV") {
                    EXPECT_NE(pf_appendfile("J.CSV", "line\r\n", 6, "head\r\n"), 0);
                } else if (name == "F.DAT.lock") {
                    EXPECT_LT(pf_lock("F.DAT"), 0);
                } else {
                    // A save replaces the name itself, a hard link with it:
                    // only that works, and leaves the victim as it was.
                    const int saved = pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size()));
                    EXPECT_EQ(saved == 0, p == hardlinked);
                    int f = pf_open("F.DAT", pf_read);
                    EXPECT_EQ(f >= 0, p == hardlinked) << "read through a link";
                    if (f >= 0)
                        pf_close(f);
                }
                EXPECT_EQ(readfile(victim), oldbytes);
                EXPECT_EQ(listing(own), std::vector<std::string>{"victim"});
                EXPECT_EQ(listing(shared), std::vector<std::string>{name}) << "nothing else is made";
            }
        }
    }
}

TEST(sharedfolder, inAFolderOfThePlayersOwnALinkIsFollowed)
{
    const std::string own = scratchdir(), target = scratchdir() + "/real";
    ASSERT_EQ(chdir(own.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), "J.CSV"), 0);
    EXPECT_EQ(pf_appendfile("J.CSV", "line\r\n", 6, "head\r\n"), 0);
    std::vector<uint8_t> want = {'h', 'e', 'a', 'd', '\r', '\n', 'l', 'i', 'n', 'e', '\r', '\n'};
    EXPECT_EQ(readfile(target), want);
    ASSERT_EQ(symlink((target + ".dat").c_str(), "F.DAT"), 0);
    const int lock = pf_lock("F.DAT");
    EXPECT_GE(lock, 0);
    EXPECT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    pf_unlock(lock);
    EXPECT_EQ(readfile(target + ".dat"), newbytes);
}

TEST(sharedfolder, squattedTemporaryNamesDoNotStopASave)
{
    // Names of every form a save has ever made, taken in advance by
    // another user: the save makes a name nobody can guess.
    const std::string shared = scratchdir();
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chdir(shared.c_str()), 0);
    for (int k = 0; k < 100; k++)
        writefile("F.DAT.tmp" + std::to_string(getpid()) + "-" + std::to_string(k), oldbytes);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_EQ(readfile("F.DAT"), newbytes);
    EXPECT_EQ(listing(shared).size(), 101u) << "what others made is left alone";
}

TEST(sharedfolder, aLockFileTheGroupCannotUseIsRefused)
{
    // In a class's folder the lock must be the group's, readable and
    // writable by it: a member's private file is no lock for the others.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the folder a group";
    const std::string shared = scratchdir();
    ASSERT_EQ(chown(shared.c_str(), 0, 40000), 0);
    ASSERT_EQ(chmod(shared.c_str(), 02770), 0);
    ASSERT_EQ(chdir(shared.c_str()), 0);
    struct {
        gid_t gid;
        mode_t mode;
        bool usable;
    } cases[] = {{40000, 0660, true}, {40000, 0600, false}, {40000, 0640, false}, {40001, 0666, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gid) + " " + std::to_string(c.mode));
        unlink("F.DAT.lock");
        writefile("F.DAT.lock", std::string());
        ASSERT_EQ(chown("F.DAT.lock", 40001, c.gid), 0);
        ASSERT_EQ(chmod("F.DAT.lock", c.mode), 0);
        const int lock = pf_lock("F.DAT");
        EXPECT_EQ(lock >= 0, c.usable);
        pf_unlock(lock);
    }
}

TEST(sharedfolder, screenshotsAreMadeInTheFolderItselfNeverThroughALink)
{
    // screenshots/ a link to another folder of the player's: followed in a
    // folder of their own, refused in a shared one; a name taken is EEXIST.
    for (mode_t mode : {mode_t(0700), mode_t(02770), mode_t(01777)}) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string here = scratchdir(), elsewhere = scratchdir();
        ASSERT_EQ(chmod(here.c_str(), mode), 0);
        ASSERT_EQ(chdir(here.c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), "screenshots"), 0);
        const int fd = pf_createin("screenshots", "a.png");
        EXPECT_EQ(fd >= 0, mode == 0700);
        if (fd >= 0)
            close(fd);
        EXPECT_EQ(listing(elsewhere).size(), mode == 0700 ? 1u : 0u);
        // A real folder, made where missing.
        ASSERT_EQ(unlink("screenshots"), 0);
        const int made = pf_createin("screenshots", "b.png");
        EXPECT_GE(made, 0);
        if (made >= 0)
            close(made);
        EXPECT_LT(pf_createin("screenshots", "b.png"), 0);
        EXPECT_EQ(errno, EEXIST);
        pf_removein("screenshots", "b.png");
        EXPECT_EQ(listing(here + "/screenshots").size(), 0u);
    }
}

TEST(sharedfolder, onlyAFolderOfThePlayersReachedByTheirOwnLinksIsTheirOwn)
{
    // A folder of another user's, though nobody else may write it, or one
    // of the player's reached through another user's link, is hostile
    // ground: the link at F.DAT is not followed there. Through the player's
    // own link (or root's, the system's) it is followed as ever.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make another user's folder and link";
    const struct {
        uid_t folder, link;  // owners; link 1: reached without a link
        bool followed;
    } cases[] = {{65534, 1, false}, {0, 65534, false}, {0, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.link);
        const std::string top = scratchdir(), folder = top + "/folder", victim = scratchdir() + "/victim";
        writefile(victim, oldbytes);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(symlink(victim.c_str(), (folder + "/F.DAT").c_str()), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folder, c.folder), 0);
        std::string via = folder;
        if (c.link != 1) {
            via = top + "/via";
            ASSERT_EQ(symlink(folder.c_str(), via.c_str()), 0);
            ASSERT_EQ(lchown(via.c_str(), c.link, c.link), 0);
        }
        const std::string name = via + "/F.DAT";
        EXPECT_EQ(pf_replacefile(name.c_str(), newbytes.data(), int32_t(newbytes.size())) == 0, c.followed);
        EXPECT_EQ(readfile(victim), c.followed ? newbytes : oldbytes);
        struct stat st;
        ASSERT_EQ(lstat((folder + "/F.DAT").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    }
}
