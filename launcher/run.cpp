// Running what zindrako planned: the data directory made (or the replay's
// scratch copy), what is played where told in one line, the directory
// entered, and the program run in it.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void run(const std::string& program, const std::string& name, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string zero = name;
    argv.push_back(zero.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stderr);
    execv(program.c_str(), argv.data());
    door_fail("cannot run " + program + ": " + std::strerror(errno));
}

pid_t child = 0;
void pass(int sig)
{
    if (child > 0)
        kill(child, sig);
}

// Runs the replay in its scratch copy and waits for it, then removes the
// copy, also after a signal, unless --keep asks to keep it for the player
// to look at (a replay refused before it starts, status 2, keeps none).
// Ends with the replay's status.
[[noreturn]] void runinscratch(const std::string& program, const std::string& name,
                               const std::vector<std::string>& args, const std::string& scratch)
{
    std::fflush(stderr);
    const int passed[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : passed)
        std::signal(sig, pass);
    child = fork();
    if (child < 0)
        door_fail(std::string("cannot run the replay: ") + std::strerror(errno));
    if (child == 0) {
        for (int sig : passed)
            std::signal(sig, SIG_DFL);
        run(program, name, args);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            door_fail(std::string("lost the replay: ") + std::strerror(errno));
    if (!door.keep || (WIFEXITED(status) && WEXITSTATUS(status) == 2))
        dropscratch(scratch);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// What is played where, in one line. A drill or a challenge never
// touches the score tables: it tells of the journal; a lesson takes
// nothing from it; nor does a game at another pace (the command line's,
// else the setting's, as the game takes it).
void tell(const launch_plan& p, const std::string& played)
{
    const std::string& data = p.data;
    const std::string journal = data + "/QUORVEL.CSV";
    const unsigned command = door.command;
    const bool replaying = command == door_replaying;
    const int pace = p.pace;
    if (replaying && played != data)
        std::fprintf(stderr, "%s: replaying in %s, a scratch copy of the data directory %s, %s\n", door.name.c_str(),
                     played.c_str(), data.c_str(),
                     door.keep ? "kept at the end" : "removed at the end (--keep keeps it)");
    else if (replaying)
        std::fprintf(stderr, "%s: replaying in the data directory %s\n", door.name.c_str(), data.c_str());
    else if (command == door_challenge)
        std::fprintf(stderr, "%s: today's challenge; the answers go to the journal %s\n", door.name.c_str(),
                     journal.c_str());
    else if (command == door_drill && door.lesson.empty())
        std::fprintf(stderr, "%s: practising from the journal %s\n", door.name.c_str(), journal.c_str());
    else if (command == door_play && (pace == 0 || pace > 1))
        std::fprintf(stderr, "%s: a game %s keeps no high score; the answers go to the journal %s\n", door.name.c_str(),
                     pace == 0 ? "without the clock" : "with a slower clock", journal.c_str());
    else if (command == door_play)
        std::fprintf(stderr, "%s: high scores are kept in %s/QUORVEL.HSC\n", door.name.c_str(), data.c_str());
}

}  // namespace

void launch_run(const launch_plan& p)
{
    if (!p.enter) {
        if (!p.data.empty())
            makedata(p.data);
        run(p.program, p.name, p.args);
    }
    const std::string played = p.scratch ? scratchcopy(p.data) : p.data;
    if (!p.scratch)
        makedata(p.data);
    tell(p, played);
    // A replay in a scratch copy keeps its outbox there as well, never
    // reading or writing the player's.
    if (p.scratch && setenv("XDG_DATA_HOME", (played + "/.private").c_str(), 1) != 0)
        door_fail("cannot set up the replay's scratch directory " + played + ": " + std::strerror(errno));
    // The data directory entered once, by a descriptor, and judged as it was
    // entered; the program plays in it as its current directory and looks
    // nothing up again (--data .), so a folder swapped meanwhile is not the
    // one it plays in.
    std::string why;
    const int entered = door_enterfolder(played, why);
    if (entered > 0)
        door_fail(why);
    if (entered < 0)
        door_fail("cannot use the data directory " + played + ": " + why);
    if (access(".", W_OK | X_OK) != 0)
        door_fail("cannot write to the data directory " + played);
    if (p.scratch)
        runinscratch(p.program, p.name, p.args, played);
    run(p.program, p.name, p.args);
}
