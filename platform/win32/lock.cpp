// The lock that guards a file against the saves of other copies: LockFileEx
// on a lock file beside it, made once and kept, the same name as on POSIX
// systems (pf_lockname) and the same wait.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <string>
#include <windows.h>

using namespace files;

void files::lockbyte(OVERLAPPED& o)
{
    o = OVERLAPPED{};
    o.Offset = 0xfffffff0u;
    o.OffsetHigh = 0x7fffffffu;
}

namespace {
// The lock file at the spot, opened: a regular file with no other name.
// INVALID_HANDLE_VALUE when there is none to be had; `refused` tells that
// one is there but is not fit.
HANDLE lockfile(const spot& s, bool& refused)
{
    refused = false;
    int why;
    HANDLE h = openat(s, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, why);
    if (h == INVALID_HANDLE_VALUE && why == EACCES && !s.shared)
        h = openat(s, GENERIC_READ, OPEN_EXISTING, why);
    state st;
    if (h != INVALID_HANDLE_VALUE && stateof(h, st) && onename(s, st))
        return h;
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (h == INVALID_HANDLE_VALUE && why != ELOOP && why != EISDIR && why != EINVAL)
        return INVALID_HANDLE_VALUE;  // none can be made here
    refused = true;
    if (why != ELOOP)
        sayonce(s.path, "is not a lock file every player may use: scores wait until it is mended");
    return INVALID_HANDLE_VALUE;
}

// The file to take the lock of for the file `name`: its lock file, or
// where none can be made the file itself.
HANDLE lockable(const char* name)
{
    spot s;
    if (!locate(name, s))
        return INVALID_HANDLE_VALUE;
    state st;
    const atspot there = whatisat(s, st);
    if (there == atspot::refused || (there == atspot::file && readonly(st))) {
        closefolder(s);
        return INVALID_HANDLE_VALUE;  // nothing will be saved, so nothing to guard
    }
    spot l = s;
    l.dir = INVALID_HANDLE_VALUE;  // s holds the folder
    l.base = pf_wide(pf_lockname(pf_narrow(s.base.c_str())));
    l.path = pf_lockname(s.path);
    bool refused = false;
    HANDLE h = lockfile(l, refused);
    if (h == INVALID_HANDLE_VALUE && !refused && there == atspot::file) {
        int why;
        h = openat(s, GENERIC_READ, OPEN_EXISTING, why);
    }
    closefolder(s);
    return h;
}
}  // namespace

int pf_lock(const char* name)
{
    HANDLE h = lockable(name);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    // Asked again and again rather than waited for, so that the wait can
    // end; at most a millisecond apart.
    const int64_t start = nowus(), limit = pf_faults().lockwait(pf_lockwaitus);
    int32_t pause = 100;
    for (;;) {
        OVERLAPPED o;
        lockbyte(o);
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o))
            return fdof(h);
        const DWORD e = GetLastError();
        if ((e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING && e != NO_ERROR) || nowus() - start >= limit)
            break;
        pf_sleepus(pause);
        if (pause < 1000)
            pause *= 2;
    }
    CloseHandle(h);
    return -1;
}

void pf_unlock(int lock)
{
    if (lock >= 0)
        pf_close(lock);  // which releases the lock
}
