// The tests' scratch directories, private data folder, lock holder and
// program runner on POSIX systems.
#include "tests/support/support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives the tests throwaway directories, runs a program inside one with its input, output and
// environment under control, and can hold a file lock from a second process. scratchdir() records
// the directories the exit handler deletes; privatehome() builds on it, and runbin() hands its
// result to the child as XDG_DATA_HOME. A pid returned by holdlock() has to go to release(), which
// ends and reaps the holder.
extern char** environ;

namespace {
// Scratch directories are removed when the test program ends, by the
// process that made them (not by a death test's child), unless
// QUORVEL_KEEP_SCRATCH is set.
std::vector<std::string>* made = nullptr;
pid_t maker = 0;

int removeentry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removescratch()
{
    if (getpid() != maker || std::getenv("QUORVEL_KEEP_SCRATCH"))
        return;
    if (chdir("/") != 0)
        return;
    // FTW_DEPTH visits a directory after its contents, so remove() finds it empty; FTW_PHYS
    // removes a symbolic link itself and does not follow it.
    for (const std::string& dir : *made)
        nftw(dir.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
}
}  // namespace

std::string scratchdir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvel-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    if (!made) {
        // Created on first use and not deleted, so the list still exists when the exit handler
        // runs, whatever the order of static destruction.
        made = new std::vector<std::string>;
        maker = getpid();
        std::atexit(removescratch);
    }
    made->push_back(buf.data());
    return buf.data();
}

namespace {
std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, size_t(n));
    return s;
}
}  // namespace

namespace {
std::string kept;

// The tests' own private data folder, for what they run in this process:
// nothing a test does reaches the outbox of whoever runs the tests.
const bool ownprivate = [] { return setenv("XDG_DATA_HOME", scratchdir().c_str(), 1) == 0; }();
}  // namespace

// Unless keepprivate() has set a folder, each call makes a new one, so successive runbin() calls
// share no data; keepprivate("") brings that back.
std::string privatehome()
{
    if (!kept.empty())
        return kept;
    const std::string d = scratchdir();
    chmod(d.c_str(), 0777);  // also for a child that has given up root
    return d;
}

void keepprivate(const std::string& dir) { kept = dir; }

// The child reports one byte once it has the lock or has failed, so the caller gets a pid only
// after the lock is held.
pid_t holdlock(const std::string& path, const std::function<bool()>& become)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t holder = fork();
    if (holder == 0) {
        // `become` runs in the child alone, before the open; if it returns false the file is not
        // touched.
        const int fd = !become || become() ? open(path.c_str(), O_RDWR | O_CREAT, 0666) : -1;
        const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char ok = 0;
    const bool held = holder > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    close(ready[1]);
    // A child that reported failure is waiting in pause() too, so it is ended here; the check on
    // `holder` keeps a failed fork's -1 from reaching kill(), where it would mean every process.
    if (!held && holder > 0)
        release(holder);
    return held ? holder : -1;
}

void release(pid_t holder)
{
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

runresult runbin(const std::string& dir, const std::string& program, const std::string& input,
                 const std::vector<std::string>& args, int seconds)
{
    std::string scriptpath = dir + "/.script";
    writefile(scriptpath, input);
    std::string outpath = dir + "/.stdout", errpath = dir + "/.stderr";

    std::string exe = std::string(QUORVEL_BIN_DIR) + "/" + program;
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, scriptpath.c_str(), O_RDONLY, 0);
    // Output goes to files because nothing reads it until the child has ended; a full pipe would
    // block the child.
    posix_spawn_file_actions_addopen(&fa, 1, outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so the redirections are opened before the directory
    // changes.
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    std::vector<std::string> env = {"XDG_DATA_HOME=" + privatehome()};
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.push_back(*e);
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid;
    runresult r{-1, {}, {}};
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, cargv.data(), cenv.data()) == 0) {
        int st = 0;
        // The child's descriptor becomes readable when it ends.
        const int ended = int(syscall(SYS_pidfd_open, pid, 0));
        pollfd p{ended, POLLIN, 0};
        // A poll result of 0 means the time ran out; the killed child then yields status 128 + 9 =
        // 137.
        if (ended >= 0 && poll(&p, 1, seconds * 1000) == 0)
            kill(pid, SIGKILL);
        if (ended >= 0)
            close(ended);
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    int fd = open(outpath.c_str(), O_RDONLY);
    if (fd >= 0) {
        r.out = drain(fd);
        close(fd);
    }
    fd = open(errpath.c_str(), O_RDONLY);
    if (fd >= 0) {
        r.err = drain(fd);
        close(fd);
    }
    unlink(scriptpath.c_str());
    unlink(outpath.c_str());
    unlink(errpath.c_str());
    return r;
}
