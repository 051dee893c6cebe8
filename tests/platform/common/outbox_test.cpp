// The outbox is made only where a record may have to wait: reading it or
// dropping from it makes nothing, a game's start makes it at its full size,
// and root makes nothing in a folder tree of another user's. It reads what
// earlier versions wrote, drops what waits for a folder long gone, and
// appends each journal line that waits exactly once.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/support.h"

#include <ctime>

#include <cstdlib>
#include <cstring>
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
    EXPECT_EQ(pf_linessend((dir + "/J.CSV").c_str(), "head\r\n"), 0);
    EXPECT_EQ(names(base), std::vector<std::string>{}) << "a read made the outbox";
    EXPECT_FALSE(exists(dir + "/J.CSV"));

    pf_outboxreserve();
    struct stat st;
    ASSERT_EQ(stat(box.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 256 * 512);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((box + ".lines").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 512 * 1024);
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

namespace {
uint32_t fnv(const uint8_t* p, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < n; k++)
        h = (h ^ p[k]) * 16777619u;
    return h;
}

void putn(uint8_t* p, int n, uint64_t v)
{
    for (int k = n - 1; k >= 0; k--, v >>= 8)
        p[k] = uint8_t(v);
}

// A slot of the entries' outbox as the earlier version wrote it, with its
// time at bytes 500-507 when `when` is given.
void entryslot(std::vector<uint8_t>& box, int k, const std::string& path, uint8_t tag, int64_t when = 0)
{
    uint8_t* s = box.data() + size_t(k) * 512;
    s[0] = 'W';
    s[1] = 44;
    putn(s + 2, 2, path.size());
    s[4] = tag;
    std::copy(path.begin(), path.end(), s + 68);
    putn(s + 500, 8, uint64_t(when));
    putn(s + 508, 4, fnv(s, 508));
}

int32_t waitfor(const std::string& target)
{
    uint8_t recs[256 * 44];
    return pf_outboxget(target.c_str(), recs, 44, 256);
}
}  // namespace

TEST_F(outbox, anEarlierVersionsOutboxIsReadAndGrown)
{
    // 32 slots, all taken, as the earlier version left them: every one is
    // read, the start grows the file, and 224 more fit beside them.
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string box = dir + "/zindrako.outbox", target = dir + "/QUORVEL.HSC";
    std::vector<uint8_t> old(32 * 512, 0);
    for (int k = 0; k < 32; k++)
        entryslot(old, k, target, uint8_t(k));
    writefile(box, old);
    chmod(box.c_str(), 0600);
    EXPECT_EQ(waitfor(target), 32);
    pf_outboxreserve();
    const std::vector<uint8_t> grown = readfile(box);
    EXPECT_EQ(std::vector<uint8_t>(grown.begin(), grown.begin() + 32 * 512), old);
    uint8_t rec[44] = {};
    int kept = 0;
    for (int k = 0; k < 230; k++) {
        rec[1] = uint8_t(k);
        kept += pf_outboxput(target.c_str(), rec, 44) == 0;
    }
    EXPECT_EQ(kept, 224);
    EXPECT_EQ(waitfor(target), 256);
}

TEST_F(outbox, whatWaitsForAFolderGoneAMonthIsDroppedAndToldOf)
{
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string box = dir + "/zindrako.outbox", gone = dir + "/gone/QUORVEL.HSC", here = dir + "/QUORVEL.HSC";
    const int64_t now = time(nullptr), day = 24 * 3600;
    std::vector<uint8_t> file(256 * 512, 0);
    entryslot(file, 0, gone, 1, now - 40 * day);  // dropped
    entryslot(file, 1, gone, 2, now - 40 * day);  // dropped
    entryslot(file, 2, gone, 3, now - 2 * day);   // waits on: the folder may come back
    entryslot(file, 3, gone, 4);                  // no time: it is given one
    entryslot(file, 4, here, 5, now - 40 * day);  // its folder is there
    writefile(box, file);
    chmod(box.c_str(), 0600);
    pf_outboxreserve();
    EXPECT_EQ(waitfor(gone), 2);
    EXPECT_EQ(waitfor(here), 1);
    const std::vector<uint8_t> after = readfile(box);
    uint64_t stamped = 0;
    for (int k = 0; k < 8; k++)
        stamped = stamped << 8 | after[3 * 512 + 500 + size_t(k)];
    EXPECT_GE(int64_t(stamped), now);
    char since[16];
    const time_t then = time_t(now - 40 * day);
    strftime(since, sizeof since, "%Y-%m-%d", localtime(&then));
    const std::string said = pf_outboxline();
    EXPECT_EQ(said.substr(0, said.find('\n')), "zindrako: 2 entries that waited in " + box + " since " + since +
                                                   " for " + gone + ", whose folder no longer exists, are dropped");
}

TEST_F(outbox, journalLinesWaitInOrderAndAreAppendedOnce)
{
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string j = dir + "/J.CSV";
    for (const char* line : {"one\r\n", "two\r\n", "three\r\n"})
        pf_linewait(j.c_str(), line, int32_t(std::strlen(line)));
    EXPECT_NE(pf_outboxline().find("3 journal lines wait in " + dir + "/zindrako.outbox.lines to be written to " + j),
              std::string::npos);

    // A full disk cuts the try short after the first line: that one stands
    // whole and is not appended again; the cut one is ended and written.
    pf_test_writefault(int32_t(std::strlen("one\r\ntw")));
    EXPECT_NE(pf_linessend(j.c_str(), "head\r\n", "#\r\n"), 0);
    pf_test_writefault(-1);
    EXPECT_EQ(pf_linessend(j.c_str(), "head\r\n", "#\r\n"), 0);
    EXPECT_EQ(readfile(j),
              std::vector<uint8_t>({'h',  'e',  'a', 'd', '\r', '\n', 'o',  'n', 'e', '\r', '\n', 't', 'w',  '#',
                                    '\r', '\n', 't', 'w', 'o',  '\r', '\n', 't', 'h', 'r',  'e',  'e', '\r', '\n'}));
    EXPECT_EQ(pf_linessend(j.c_str(), "head\r\n"), 0);
    EXPECT_EQ(readfile(j).size(), 28u) << "nothing twice";
    EXPECT_EQ(pf_outboxline().find("journal line"), std::string::npos);

    // With no private folder the lines wait in memory, told lost if the
    // program ends with them.
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string hadhome = home ? home : "";
    unsetenv("HOME");
    pf_linewait(j.c_str(), "four\r\n", 6);
    EXPECT_NE(pf_outboxline().find("zindrako: 1 journal line could not be written to " + j +
                                   ", nor kept in an outbox (no HOME): it is lost"),
              std::string::npos);
    EXPECT_EQ(pf_linessend(j.c_str(), "head\r\n"), 0);
    if (home)
        setenv("HOME", hadhome.c_str(), 1);
    EXPECT_EQ(readfile(j).size(), 34u);
    EXPECT_EQ(pf_outboxline().find("journal line"), std::string::npos);
}
