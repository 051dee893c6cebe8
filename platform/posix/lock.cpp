// The lock that guards a file against the saves of other copies: a lock file
// beside it, made once and kept.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/posix/files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;

namespace {
// The lock file at the spot, opened: a regular file with no other name;
// in a folder a group shares, one of the folder's group that the group may
// read and write, so that every member can take it. -1 when there is none
// to be had; `refused` tells that one is there but is not fit.
int lockfile(const spot& s, bool& refused)
{
    refused = false;
    int fd = openat(s.dir, s.base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        adopt(fd, s.dst);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    int why;
    fd = openat_reg(s, O_RDWR, why);
    if (fd < 0 && why == EACCES && !s.shared)
        fd = openat_reg(s, O_RDONLY, why);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && onename(s, st) &&
        (!s.shared || !(s.dst.st_mode & S_ISGID) || (st.st_gid == s.dst.st_gid && (st.st_mode & 060) == 060)))
        return fd;
    if (fd >= 0)
        ::close(fd);
    refused = true;
    if (why != ELOOP)
        sayonce(s.path, "is not a lock file every player may use: scores wait until it is mended");
    return -1;
}

// The file to take the lock of for the file `name`: its lock file, or
// where none can be made the file itself; -1 when there is nothing to
// guard or no lock to be had.
int lockable(const char* name)
{
    spot s;
    if (!locate(name, s))
        return -1;
    struct stat st;
    const atspot there = whatisat(s, st);
    if (there == atspot::refused ||
        (there == atspot::file && (readonly(st) || faccessat(s.dir, s.base.c_str(), W_OK, 0) != 0))) {
        closefolder(s);
        return -1;  // nothing will be saved, so nothing to guard
    }
    // The lock file beside the file, made once and then kept: removing it
    // would let two copies lock two different files of that name. Where it
    // cannot be made (a folder the program may not write) the file itself
    // is locked, which is then rewritten in place.
    spot l = s;
    l.dir = dup(s.dir);
    l.base = pf_lockname(s.base);
    l.path = pf_lockname(s.path);
    bool refused = false;
    int fd = l.dir >= 0 ? lockfile(l, refused) : -1;
    closefolder(l);
    if (fd < 0 && !refused && there == atspot::file) {
        int why;
        fd = openat_reg(s, O_RDONLY, why);
    }
    closefolder(s);
    return fd;
}
}  // namespace

int pf_posixlock(const char* name)
{
    const int fd = lockable(name);
    if (fd < 0)
        return -1;
    // Asked again and again rather than waited for, so that the wait can
    // end; at most a millisecond apart, so that a copy has the lock within
    // a millisecond of its release. A request to end the program (a
    // signal, the window closed) waits as long: the other copies ended
    // with it save in their turn.
    const int64_t start = nowus(), limit = pf_faults().lockwait(pf_lockwaitus);
    int32_t pause = 100;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || nowus() - start >= limit)
            break;
        pf_sleepus(pause);
        if (pause < 1000)
            pause *= 2;
    }
    ::close(fd);
    return -1;
}

void pf_posixunlock(int lock)
{
    if (lock >= 0)
        ::close(lock);  // which releases the lock
}
