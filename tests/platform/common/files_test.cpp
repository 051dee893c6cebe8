// Replacing a file whole, so that it is always the old or the new one.
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Leaves out "." and "..", and with them any name that begins with two dots; a name such as ".x"
// is kept, so a hidden leftover would show. The order is readdir's, unsorted, so compare against a
// single name or only the size.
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

// Each test runs inside its scratch folder, so the relative names it uses and listing(dir) speak
// of the same place.
class replacing : public testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = scratchdir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    // The write fault outlasts a test, so it is disarmed here, even when an ASSERT ends the test
    // early.
    void TearDown() override { pf_test_writefault(-1); }
};

// Length and byte value both differ, so a cut or mixed file equals neither.
const std::vector<uint8_t> oldbytes(100, 0x11), newbytes(60200, 0x22);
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

TEST_F(replacing, failedWriteLeavesTheOldFileAndNoTemporary)
{
    writefile("F.DAT", oldbytes);
    // Fail before the first byte, after one, midway, and one byte short of the 60200. The fault is
    // armed anew each round, after the old file has been written.
    for (int32_t after : {0, 1, 4096, 60199}) {
        pf_test_writefault(after);
        EXPECT_NE(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0) << after;
        EXPECT_EQ(readfile("F.DAT"), oldbytes) << after;
        EXPECT_EQ(listing(dir), std::vector<std::string>{"F.DAT"}) << after;
    }
}

TEST_F(replacing, readOnlyFileAndDirectoryAreNeverReplaced)
{
    writefile("F.DAT", oldbytes);
    // POSIX rename needs write permission on the folder, not on the file it replaces, so the
    // refusal has to come from a check of the file itself.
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
    // F.DAT and D.DAT alone: the refused calls left no temporary.
    EXPECT_EQ(listing(dir).size(), 2u);
}

TEST_F(replacing, neverWritesThroughALinkAtTheTemporaryName)
{
    std::string elsewhere = scratchdir() + "/victim";
    writefile(elsewhere, oldbytes);
    // The link carries this process's own id, so opening that name without care would follow it
    // and overwrite the victim.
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
    // lstat looks at the link itself, where stat would follow it. Renaming onto F.DAT would have
    // left a plain file here and the old bytes in real.dat.
    ASSERT_EQ(lstat("F.DAT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(real), newbytes);
}

TEST_F(replacing, removesTemporaryFilesOfDeadProcessesOnly)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    // Until it is reaped, an exited child still holds its process id; only after this does the id
    // belong to no process.
    waitpid(dead, nullptr, 0);
    const std::string stale = "F.DAT.tmp" + std::to_string(dead) + "-3";
    const std::string live = "F.DAT.tmp1-0";  // init never goes away
    // In turn: a live process, no id, an id that is no number, and a dead process's temporary for
    // another file.
    const std::vector<std::string> keep = {live, "F.DAT.tmp", "F.DAT.tmpx-1",
                                           "G.DAT.tmp" + std::to_string(dead) + "-0"};
    writefile(stale, oldbytes);
    for (const std::string& k : keep)
        writefile(k, oldbytes);
    ASSERT_EQ(pf_replacefile("F.DAT", newbytes.data(), int32_t(newbytes.size())), 0);
    EXPECT_FALSE(exists(stale));
    for (const std::string& k : keep)
        EXPECT_TRUE(exists(k)) << k;
}

TEST(reading, openSizeAndRead)
{
    ASSERT_EQ(chdir(scratchdir().c_str()), 0);
    writefile("R.DAT", newbytes);
    int f = pf_open("R.DAT", pf_readwrite);
    ASSERT_GE(f, 0);
    EXPECT_EQ(pf_filesize(f), 60200);
    std::vector<uint8_t> buf(70000);
    // Asking for more than the file holds returns the count read, not an error.
    EXPECT_EQ(pf_readblock(f, buf.data(), 70000), 60200);
    EXPECT_EQ(pf_close(f), 0);
    EXPECT_LT(pf_open("NONE.DAT", pf_read), 0);
}
