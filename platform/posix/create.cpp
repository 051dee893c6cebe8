// Files made afresh: one named on the command line (pf_startfile), one in a
// folder of the data directory such as screenshots/ (pf_createin).
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/posix/files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;

int pf_startfile(const char* name)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int fd;
    do
        fd = openat(s.dir, s.base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        adopt(fd, s.dst);
    } else if (errno == EEXIST) {
        int why;
        fd = openat_reg(s, O_WRONLY, why);
        struct stat st;
        // Nothing is emptied that has other names there.
        bool fit = fd >= 0 && fstat(fd, &st) == 0;
        if (fit && !onename(s, st)) {
            errno = EMLINK;
            fit = false;
        }
        fit = fit && ftruncate(fd, 0) == 0;
        if (fd >= 0 && !fit) {
            why = errno;
            ::close(fd);
            fd = -1;
        }
        errno = why;
    }
    closefolder(s);
    return fd;
}

namespace {
// The folder `folder` of the current directory, made where it is missing
// and opened, never through a link in a shared folder; -1 when it cannot
// be had.
int subfolder(const char* folder)
{
    spot f;
    if (!locate(folder, f))
        return -1;
    if (mkdirat(f.dir, f.base.c_str(), 0777) == 0) {
        const int made = openat(f.dir, f.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (made >= 0) {
            adopt(made, f.dst);
            ::close(made);
        }
    }
    int sub;
    do
        sub = openat(f.dir, f.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (sub < 0 && errno == EINTR);
    struct stat st;
    if (sub < 0 && fstatat(f.dir, f.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        sayonce(f.path, S_ISLNK(st.st_mode) ? kindof(st) : "is not a folder: nothing is written into it");
    closefolder(f);
    return sub;
}
}  // namespace

int pf_createin(const char* folder, const char* name)
{
    const int sub = subfolder(folder);
    if (sub < 0)
        return -1;
    int fd;
    do
        fd = openat(sub, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    const int why = errno;
    struct stat d;
    if (fd >= 0 && fstat(sub, &d) == 0)
        adopt(fd, d);
    ::close(sub);
    errno = why;
    return fd;
}

void pf_removein(const char* folder, const char* name)
{
    const int sub = subfolder(folder);
    if (sub >= 0) {
        unlinkat(sub, name, 0);
        ::close(sub);
    }
}
