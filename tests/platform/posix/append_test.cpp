// Appending lines: the head made with the file, a write cut short,
// nothing written where it may not be, and several writers at once.
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/journal/journal.h"
#include "tests/support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class appending : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chdir(scratchdir().c_str()), 0); }
    void TearDown() override { pf_test_writefault(-1); }
};

int add(const std::string& s) { return pf_appendfile("J.CSV", s.data(), int32_t(s.size()), "head\r\n"); }

std::string text(const char* name)
{
    std::vector<uint8_t> b = readfile(name);
    return std::string(b.begin(), b.end());
}
}  // namespace

TEST_F(appending, theFileIsMadeWithItsHeadAndGrowsByWholeLines)
{
    EXPECT_EQ(add("one\r\n"), 0);
    EXPECT_EQ(add("two\r\n"), 0);
    EXPECT_EQ(text("J.CSV"), "head\r\none\r\ntwo\r\n");
    unlink("J.CSV");

    // A full disk cuts a line short, and says so; the next line is never
    // glued to it: the cut one is ended first with what the caller gives,
    // or CR LF, and a lone CR gets its LF.
    struct {
        int32_t after;
        const char* mend;
        const char* ended;
    } cuts[] = {
        {2, "#\r\n", "th#\r\n"},
        {2, nullptr, "th\r\n"},
        {6, "#\r\n", "three\r\n"},
        {0, "#\r\n", ""},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.after);
        unlink("J.CSV");
        EXPECT_EQ(add("two\r\n"), 0);
        pf_test_writefault(c.after);
        EXPECT_NE(add("three\r\n"), 0);
        EXPECT_EQ(pf_appendfile("J.CSV", "four\r\n", 6, "head\r\n", c.mend), 0);
        EXPECT_EQ(text("J.CSV"), std::string("head\r\ntwo\r\n") + c.ended + "four\r\n");
    }
    EXPECT_EQ(pf_appendfile("J.CSV", "x\n", 2, nullptr), 0);

    // Without a head nothing is made.
    EXPECT_NE(pf_appendfile("K.CSV", "x\n", 2, nullptr), 0);
    EXPECT_FALSE(exists("K.CSV"));
}

TEST_F(appending, neverWritesWhereItMayNotAndNeverWaits)
{
    writefile("J.CSV", std::string("kept\n"));
    chmod("J.CSV", 0444);
    EXPECT_NE(add("no\r\n"), 0) << "a read-only file, also for root";
    EXPECT_EQ(text("J.CSV"), "kept\n");
    unlink("J.CSV");

    ASSERT_EQ(mkfifo("J.CSV", 0666), 0);
    EXPECT_NE(add("no\r\n"), 0) << "a FIFO without a reader";
    const int reader = open("J.CSV", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_NE(add("no\r\n"), 0) << "a FIFO with a reader";
    char c;
    EXPECT_LE(read(reader, &c, 1), 0);
    close(reader);
    unlink("J.CSV");

    ASSERT_EQ(mkdir("J.CSV", 0755), 0);
    EXPECT_NE(add("no\r\n"), 0);
}

// Copies of the game starting together on a journal that does not exist
// yet: one head, first, and every line whole and in its writer's order.
TEST_F(appending, severalWritersAtOnceNeverInterleave)
{
    const int writers = 8, each = 300;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; w++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0)
                _exit(2);
            jline l;
            l.time = l.game = "2026-03-05T14:07:09+01:00";
            l.mode = std::to_string(w + 1);
            for (int n = 1; n <= each; n++) {
                l.problem = n;
                l.question = std::string(size_t(n * 13 % 3000), char('a' + w));  // lines of up to 3 KB
                jwrite(l);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // all start at once
    for (pid_t p : pids) {
        int st = 0;
        waitpid(p, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    const std::string t = text(journalname);
    EXPECT_EQ(t.rfind(journalhead, 0), 0u);
    EXPECT_EQ(t.find(journalhead, 1), std::string::npos) << "one head";
    jbook b;
    jparsetext(t, b);
    EXPECT_EQ(b.damaged, 0);
    EXPECT_EQ(b.cut, 0);
    ASSERT_EQ(b.lines.size(), size_t(writers * each));
    // Each line whole in the file, in the order read (the reader keeps
    // only the first bytes of a long question).
    std::vector<int> next(writers, 1);
    size_t at = t.find('\n') + 1;
    for (const jline& l : b.lines) {
        const int w = std::stoi(l.mode) - 1;
        ASSERT_EQ(l.problem, next[size_t(w)]++);
        jline written = l;
        written.question = std::string(size_t(l.problem * 13 % 3000), char('a' + w));
        const std::string row = jrow(written);
        ASSERT_EQ(t.compare(at, row.size(), row), 0) << l.problem;
        at += row.size();
    }
}
