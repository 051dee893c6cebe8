// Requests to end the program from outside its keys: the window closed, the
// replay's Close, and the system's own (signals on POSIX, the console's
// Ctrl+C and close on Windows: posix/signals.cpp, win32/signals.cpp), held
// off while the name at the prompt is typed.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <atomic>

namespace {
// Set from a signal handler, or on Windows from the console's own thread:
// a lock-free atomic is safe in either.
std::atomic<bool> asked = false;
static_assert(std::atomic<bool>::is_always_lock_free);
bool held = false;
}  // namespace

void pf_askquit() { asked = true; }

bool pf_quitasked() { return asked; }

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
