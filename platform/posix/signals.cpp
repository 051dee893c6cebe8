// The signals that end the program, SIGTERM, SIGINT and SIGHUP, caught for
// both backends as requests to end (common/quit.cpp): each also makes a
// byte on a pipe that the key waits watch.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace {
int wake[2] = {-1, -1};  // a byte for every signal caught

void caught(int)
{
    pf_askquit();
    if (wake[1] >= 0) {
        const int saved = errno;
        const char b = 1;
        const ssize_t w = write(wake[1], &b, 1);  // a full pipe has woken the wait already
        (void)w;
        errno = saved;
    }
}
}  // namespace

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

bool pf_signalcame()
{
    char buf[64];
    bool any = false;
    while (wake[0] >= 0 && read(wake[0], buf, sizeof buf) > 0)
        any = true;
    return any;
}

void pf_waitsignal()
{
    pollfd p{wake[0], POLLIN, 0};
    while (wake[0] >= 0 && poll(&p, 1, -1) != 1) {
    }
    pf_signalcame();
}
