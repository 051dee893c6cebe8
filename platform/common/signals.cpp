// Requests to end the program from outside its keys: the window closed, the
// replay's Close, and the signals SIGTERM, SIGINT and SIGHUP, caught here for
// both backends: each also makes a byte on a pipe that the key waits watch.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {
volatile sig_atomic_t asked = 0;
bool held = false;
int wake[2] = {-1, -1};  // a byte for every signal caught

void caught(int)
{
    asked = 1;
    if (wake[1] >= 0) {
        const int saved = errno;
        const char b = 1;
        const ssize_t w = write(wake[1], &b, 1);  // a full pipe has woken the wait already
        (void)w;
        errno = saved;
    }
}
}  // namespace

void pf_askquit() { asked = 1; }

bool pf_quitasked() { return asked != 0; }

int pf_quitkey()
{
    if (!asked)
        return 0;
    if (held)
        return 1;
    pf_quit(0);
}

void pf_holdquit(int hold)
{
    held = hold != 0;
    if (!held && asked)
        pf_quit(0);
}

void pf_catchsignals()
{
    if (wake[0] < 0 && pipe(wake) == 0)
        for (int fd : wake) {
            fcntl(fd, F_SETFL, O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now;
        // A signal the program was started to ignore (nohup) stays ignored.
        if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa = {};
        sa.sa_handler = caught;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

void pf_nofilesizesignal() { std::signal(SIGXFSZ, SIG_IGN); }

int pf_signalfd() { return wake[0]; }
