// Appending to a file, a journal: whole lines in one write, a cut last line
// ended first, a missing file made with its head.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/posix/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;

namespace {
// Opens the name at the spot for appending; only a regular file the program
// may write, with no other name in a shared folder, is kept. -1 when it
// cannot be opened so (errno ENOENT when it is not there).
int openappend(const spot& s)
{
    // Read too, for the end of its last line.
    int why;
    int fd = openat_reg(s, O_RDWR | O_APPEND, why);
    if (fd < 0 && why == EACCES)
        fd = openat_reg(s, O_WRONLY | O_APPEND, why);
    if (fd < 0) {
        errno = why;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || readonly(st) || !onename(s, st)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Makes the name holding `head`, whole or not at all: the head goes to a
// temporary file that is then linked under the name, which fails when
// another program made it first (then its head stands). Where the file
// system has no links, the file is created exclusively and the head
// written into it.
void makewithhead(const spot& s, const char* head)
{
    const int32_t n = int32_t(std::strlen(head));
    std::string temp;
    int fd = maketemp(s, ".new", temp);
    if (fd >= 0) {
        adopt(fd, s.dst);
        const bool ok = writeall(fd, reinterpret_cast<const uint8_t*>(head), n);
        const bool closed = ::close(fd) == 0;
        const int linked = ok && closed ? linkat(s.dir, temp.c_str(), s.dir, s.base.c_str(), 0) : -1;
        const int why = errno;
        unlinkat(s.dir, temp.c_str(), 0);
        if (!ok || !closed || linked == 0 || why == EEXIST)
            return;
        // No links on this file system: the plain way below.
    }
    fd = openat(s.dir, s.base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
        adopt(fd, s.dst);
        writeall(fd, reinterpret_cast<const uint8_t*>(head), n);
        ::close(fd);
    }
}

// What the open file's last line needs before more is appended (pf_lineend).
const char* ending(int fd, const char* mend)
{
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) != 0 || st.st_size == 0 || pread(fd, &last, 1, st.st_size - 1) != 1)
        last = '\n';
    return pf_lineend(last, mend);
}
}  // namespace

int pf_posixappendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int fd = openappend(s);
    if (fd < 0 && errno == ENOENT && head) {
        makewithhead(s, head);
        fd = openappend(s);
    }
    closefolder(s);
    if (fd < 0)
        return -1;
    // One write: the kernel appends it whole. An injected fault writes only
    // the first bytes, as a full disk does. The end of the last line is
    // looked at under a lock every writer takes for its write, as a write
    // still under way elsewhere may show its length before its last bytes;
    // a lock held longer than a few milliseconds (nobody writes that long)
    // leaves the look out rather than wait.
    bool locked = false;
    for (int k = 0; k < 50 && !locked; k++) {
        locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            pf_sleepus(100);
    }
    std::string bytes = locked ? ending(fd, mend) : "";
    bytes.append(static_cast<const char*>(buf), size_t(n));
    const size_t want = size_t(pf_faults().writable(int64_t(bytes.size())));
    ssize_t w;
    do
        w = ::write(fd, bytes.data(), want);
    while (w < 0 && errno == EINTR);
    ::close(fd);
    return w == ssize_t(bytes.size()) ? 0 : -1;
}
