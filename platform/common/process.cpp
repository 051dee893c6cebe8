#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*quitproc)(int) = nullptr;
}

void pf_setquit(void (*quit)(int status)) { quitproc = quit; }

void pf_quit(int status)
{
    if (quitproc) {
        void (*q)(int) = quitproc;
        quitproc = nullptr;  // a quit procedure that waits again ends plainly
        q(status);
    }
    pf_exit(status);
}

void pf_exit(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

void pf_writeln(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
