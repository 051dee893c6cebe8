// The sweep of temporary files that saves killed before their rename left
// behind.
#include "platform/posix/files.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;

namespace {
// A temporary file this much older than now, whose lock nobody holds, was
// left by a save that was killed. The age covers the moment between making
// the file and locking it.
const int stalesecs = 10;

// The end of a temporary name as pf_replacefile makes it: sixteen
// lower-case hexadecimal digits; or, as earlier versions made it, digits,
// a dash, digits.
bool tempsuffix(const char* s)
{
    const char* p = s;
    while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))
        p++;
    if (p - s == 16 && *p == 0)
        return true;
    p = s;
    while (*p >= '0' && *p <= '9')
        p++;
    if (p == s || *p != '-')
        return false;
    const char* q = ++p;
    while (*p >= '0' && *p <= '9')
        p++;
    return p != q && *p == 0;
}
}  // namespace

// A temporary file of a save that was killed before its rename stays
// behind. Its writer holds a lock on it from just after making it until the
// rename, so one whose lock can be taken and that is older than that moment
// has no writer any more, wherever the writer ran: in another pid
// namespace, or on another machine sharing the folder. Such files of the
// same target are removed once a save of ours has succeeded; any other file
// (one being written, one we may not open, one of a name a save never
// makes) is left alone.
void files::removestale(const spot& s)
{
    const int again = openat(s.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = again >= 0 ? fdopendir(again) : nullptr;
    if (!d) {
        if (again >= 0)
            ::close(again);
        return;
    }
    const std::string prefix = s.base + ".tmp";
    const time_t now = time(nullptr);
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0 || !tempsuffix(n + prefix.size()))
            continue;
        int fd = openat(dirfd(d), n, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st, named;
        // The name must still be this file when it is removed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= stalesecs &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirfd(d), n, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            unlinkat(dirfd(d), n, 0);
        ::close(fd);
    }
    closedir(d);
}
