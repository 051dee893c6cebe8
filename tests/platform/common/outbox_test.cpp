// The outbox is made only where a record may have to wait: reading it or
// dropping from it makes nothing, a game's start makes it at its full size,
// and root makes nothing in a folder tree of another user's.
#include "platform/platform.h"
#include "tests/support/support.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class outbox : public testing::Test {
  protected:
    std::string dir, was;
    void SetUp() override
    {
        was = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        dir = scratchdir();
    }
    void TearDown() override
    {
        setenv("XDG_DATA_HOME", was.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(outbox, readingMakesNothingAndAStartMakesItWhole)
{
    const std::string base = dir + "/not/yet", box = base + "/zindrako.outbox";
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    const std::string target = dir + "/QUORVEL.HSC";
    uint8_t recs[32 * 44] = {};
    EXPECT_EQ(pf_outboxget(target.c_str(), recs, 44, 32), 0);
    pf_outboxdrop(target.c_str(), recs, 44);
    EXPECT_FALSE(exists(dir + "/not")) << "a read made folders";
    // Nor a file, in a folder that is there.
    ASSERT_EQ(mkdir((dir + "/not").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    EXPECT_EQ(pf_outboxget(target.c_str(), recs, 44, 32), 0);
    pf_outboxdrop(target.c_str(), recs, 44);
    EXPECT_EQ(names(base), std::vector<std::string>{}) << "a read made the outbox";

    pf_outboxreserve();
    struct stat st;
    ASSERT_EQ(stat(box.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 32 * 512);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir + "/not").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An outbox there is read, and reading leaves it as it was.
    ASSERT_EQ(pf_outboxput(target.c_str(), recs, 44), 0);
    const std::vector<uint8_t> kept = readfile(box);
    EXPECT_EQ(pf_outboxget(target.c_str(), recs, 44, 32), 1);
    EXPECT_EQ(readfile(box), kept);
}

// Root with a private data folder in a tree of another user's makes and
// writes nothing there, however deep the missing part; in a tree of its own
// it keeps records as anyone does.
TEST_F(outbox, rootKeepsNothingInAnotherUsersTree)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    struct tree {
        uid_t owner;
        const char* below;
        bool kept;
    };
    const tree trees[] = {{4242, "", false}, {4242, "/.local/share", false}, {0, "/.local/share", true}};
    for (const tree& t : trees) {
        SCOPED_TRACE(testing::Message() << t.owner << t.below);
        const std::string theirs = dir + "/theirs";
        std::filesystem::remove_all(theirs);
        ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
        ASSERT_EQ(chown(theirs.c_str(), t.owner, t.owner), 0);
        setenv("XDG_DATA_HOME", (theirs + t.below).c_str(), 1);
        const std::string target = dir + "/QUORVEL.HSC";
        const uint8_t rec[44] = {1};
        pf_outboxreserve();
        EXPECT_EQ(pf_outboxput(target.c_str(), rec, 44), t.kept ? 0 : -1);
        uint8_t recs[32 * 44];
        EXPECT_EQ(pf_outboxget(target.c_str(), recs, 44, 32), t.kept ? 1 : 0);
        if (!t.kept) {
            for (const auto& e : std::filesystem::directory_iterator(theirs))
                ADD_FAILURE() << "made " << e.path();
        }
    }
}

}  // namespace
