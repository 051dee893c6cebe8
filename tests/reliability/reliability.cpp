/*
 * Runs the replay program as a child process, and builds or checks the scripts, score bytes and
 * messages the tests compare. A run goes from a script in a scratch folder through fork and exec
 * to a polled wait, and the captured output is read back only once the child has ended. Scripts of
 * right answers come from driving the game's own problem code in this process, which moves its
 * generator and current game on. The checks of scores and messages work only on the values passed
 * in.
 */
#include "tests/reliability/reliability.h"

#include "platform/platform.h"
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "tests/support/support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

pid_t startreplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
                  const std::string& out, const std::function<void()>& prepare)
{
    std::vector<std::string> argv = {QUORVEL_BIN_DIR "/quorvel-replay"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(script);
    std::vector<char*> cargv;
    // The pointers lead into argv's strings, so argv must not change from here until execv.
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const std::string home = privatehome();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Set after the fork, so the test's own environment stays as it was.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    // Opened before chdir, so a relative `out` is resolved in the caller's folder, not in `dir`.
    int to = out.empty() ? null : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (null < 0 || to < 0 || dup2(null, 0) < 0 || dup2(to, 1) < 0 || dup2(to, 2) < 0 || chdir(dir.c_str()) != 0)
        _exit(120);
    // Comes after the output is open and the folder entered, so it may give up rights without
    // losing either, and may replace the XDG_DATA_HOME set above.
    if (prepare)
        prepare();
    execv(cargv[0], cargv.data());
    // Reached only when execv fails; 120 means the setup before it failed.
    _exit(121);
}

int waitreplay(pid_t pid, int timeoutms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    for (;;) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid)
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (r < 0 && errno != EINTR)
            return -2;
        // Tested after waitpid, so a child that has already ended gives its own status even past
        // the deadline. An interrupted wait also comes here and is tried again.
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so that no zombie stays behind.
            waitpid(pid, &st, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

childresult runreplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
                      const std::function<void()>& prepare, int timeoutms)
{
    std::string where = scratchdir();
    chmod(where.c_str(), 0777);  // also for a child that has given up root
    std::string scriptfile = where + "/script", out = where + "/out";
    writefile(scriptfile, script);
    chmod(scriptfile.c_str(), 0644);
    pid_t pid = startreplay(dir, scriptfile, args, out, prepare);
    childresult r;
    r.status = waitreplay(pid, timeoutms);
    std::vector<uint8_t> said = readfile(out);
    r.out.assign(said.begin(), said.end());
    return r;
}

namespace {
int32_t scoreof(const std::vector<uint8_t>& b, size_t entry)
{
    // The score is four bytes at offset 32 of the entry, highest byte first: 0, 0, 1, 44 give 256
    // + 44 = 300.
    const uint8_t* e = b.data() + entry + 32;
    return int32_t(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
}
}  // namespace

std::string checkscores(const std::vector<uint8_t>& bytes)
{
    // Must come first: the loops index without further checks, and 7 tables of 200 entries of 43
    // bytes fill exactly 60200.
    if (bytes.size() != size_t(hsize))
        return "the file has " + std::to_string(bytes.size()) + " bytes";
    for (int t = 0; t < 7; t++) {
        bool any = false;
        int32_t last = 0;
        for (int p = 0; p < 200; p++) {
            size_t e = size_t(t * 8600 + p * 43);
            // Empty places are passed over, so gaps between filled ones are no error.
            if (bytes[e] == 0)
                continue;
            int32_t s = scoreof(bytes, e);
            // Equal scores pass; `any` keeps the first filled entry from being compared with the
            // starting 0.
            if (any && s > last)
                return "table " + std::to_string(t) + " place " + std::to_string(p + 1) + " scores " +
                       std::to_string(s) + " below " + std::to_string(last);
            any = true;
            last = s;
        }
    }
    return "";
}

int filled(const std::vector<uint8_t>& bytes, int table)
{
    int n = 0;
    // A file of another size counts as 0 entries; `table` itself is not checked.
    for (int p = 0; p < 200 && bytes.size() == size_t(hsize); p++)
        n += bytes[size_t(table * 8600 + p * 43)] != 0;
    return n;
}

std::string rightgames(uint32_t seed, int games, const std::function<int(int, int)>& waits, bool shot)
{
    // The replay seeds its generator once with the seed, and only the
    // problems draw from it: the game's own generation gives the answers.
    pf_randomize(seed);
    std::string s;
    for (int g = 0; g < games; g++) {
        s += "\"1\"\n";
        beginmode(gamemodes[0]);
        for (int p = 0; p < 16; p++) {
            // Problems must be made in playing order, with no other draw between, or the answers
            // stop matching the replay's. p3 is read before nextproblem moves on.
            makeproblem();
            int w = waits(g, p);
            if (w > 0)
                s += "wait:" + std::to_string(w) + " ";
            s += '"';
            s += ltos(p3);
            s += "\" Enter ";
            nextproblem();
        }
        s += "\n\"player " + std::to_string(g) + "\" Enter ";
        if (shot)
            s += "shot:viewer" + std::to_string(g) + " ";
        s += "Esc\n";
    }
    return s + "Esc\n";
}

std::string waitline(const std::string& out, int n, const std::string& file, const std::string& before)
{
    const std::string head = before + "zindrako: " + std::to_string(n) +
                             (n == 1 ? " entry waits in " : " entries wait in "),
                      tail = "zindrako.outbox to be saved in " + file +
                             ", which could not be written: the next game saves " + (n == 1 ? "it" : "them") + "\n";
    // The length test keeps head and tail from overlapping and the subtraction from wrapping. The
    // newline search starts past `head`, since `before` may hold lines of its own.
    const bool ok = out.rfind(head, 0) == 0 && out.size() >= head.size() + tail.size() &&
                    out.compare(out.size() - tail.size(), tail.size(), tail) == 0 &&
                    out.find('\n', head.size()) == out.size() - 1;
    return ok ? "" : "said: " + out;
}

std::string boxed(const std::string& out)
{
    std::string s = out;
    const std::string box = "/zindrako.outbox";
    for (size_t at = s.find(box); at != std::string::npos; at = s.find(box, at + 1)) {
        const size_t from = s.rfind(" in /", at);
        // Only a path without spaces is shortened: " in /tmp/a/zindrako.outbox.lines" becomes " in
        // OUTBOX.lines", as from + 4 is the path's first slash.
        if (from != std::string::npos && s.find(' ', from + 4) > at) {
            s.replace(from + 4, at + box.size() - from - 4, "OUTBOX");
            // The text has shrunk, so the search resumes at the replacement; the old position
            // could skip a later name.
            at = from + 4;
        }
    }
    return s;
}

std::string linesline(int n, const std::string& file)
{
    return "zindrako: " + std::to_string(n) + (n == 1 ? " journal line waits" : " journal lines wait") +
           " in OUTBOX.lines to be written to " + file + ", which could not be written: the next game writes " +
           (n == 1 ? "it" : "them") + "\n";
}

std::string entriesline(int n, const std::string& file)
{
    return "zindrako: " + std::to_string(n) + (n == 1 ? " entry waits" : " entries wait") +
           " in OUTBOX to be saved in " + file + ", which could not be written: the next game saves " +
           (n == 1 ? "it" : "them") + "\n";
}
