// Running a program from the launcher on POSIX systems: exec in its place,
// or, for a replay in a scratch copy, a child waited for, with the signals
// that end the launcher passed on to it.
#include "launcher/launcher.h"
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

void launch_exec(const std::string& program, const std::string& name, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // execv wants writable char pointers, so the name and arguments are copied into strings that
    // outlive the call; neither may change once argv points into them.
    std::string zero = name;
    argv.push_back(zero.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A successful exec discards whatever stdio still holds, so the messages go out first.
    std::fflush(stderr);
    execv(program.c_str(), argv.data());
    door_fail("cannot run " + program + ": " + std::strerror(errno));
}

namespace {
// Zero until fork returns, and in the forked process itself; pass checks it because kill with 0
// would signal the whole process group.
pid_t child = 0;
void pass(int sig)
{
    if (child > 0)
        kill(child, sig);
}
}  // namespace

void launch_inscratch(const std::string& program, const std::string& name, const std::vector<std::string>& args,
                      const std::string& scratch)
{
    std::fflush(stderr);
    const int passed[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : passed)
        std::signal(sig, pass);
    child = fork();
    if (child < 0)
        door_fail(std::string("cannot run the replay: ") + std::strerror(errno));
    if (child == 0) {
        // Until exec the new process would otherwise swallow these signals in pass, its own child
        // being 0.
        for (int sig : passed)
            std::signal(sig, SIG_DFL);
        launch_exec(program, name, args);
    }
    int status = 0;
    // A signal passed on may interrupt the wait, which resumes so that the copy outlives the
    // replay.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            door_fail(std::string("lost the replay: ") + std::strerror(errno));
    if (!door.keep || (WIFEXITED(status) && WEXITSTATUS(status) == 2))
        dropscratch(scratch);
    if (WIFSIGNALED(status)) {
        // Ending by the replay's own signal lets the caller see it: after SIGTERM a shell reports
        // 143.
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

bool launch_privatein(const std::string& dir) { return setenv("XDG_DATA_HOME", dir.c_str(), 1) == 0; }
