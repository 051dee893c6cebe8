// Files in the current directory, on POSIX.
#include "platform/platform.h"
#include "platform/testing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int32_t writefault = -1;

// Writes all n bytes; false on any error (or an injected fault).
bool writeall(int fd, const uint8_t* p, int32_t n)
{
    int32_t done = 0;
    while (done < n) {
        int32_t chunk = n - done;
        if (writefault >= 0) {
            if (done >= writefault) {
                writefault = -1;
                errno = ENOSPC;
                return false;
            }
            if (chunk > writefault - done)
                chunk = writefault - done;
        }
        ssize_t w = ::write(fd, p + done, size_t(chunk));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += int32_t(w);
    }
    return true;
}

// A file without any write permission is read-only to the program, also
// when it runs with the rights to write it anyway.
bool readonly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

std::string baseof(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary file of a save that was killed before its rename stays
// behind. It is harmless, but litter: once a save of ours has succeeded,
// the temporary files of the same target left by processes that no longer
// exist are removed. A name that does not parse, or whose process lives,
// is left alone.
void removestale(const std::string& dir, const std::string& base)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const std::string prefix = base + ".tmp";
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0)
            continue;
        const char* p = n + prefix.size();
        char* end = nullptr;
        long pid = std::strtol(p, &end, 10);
        if (end == p || *end != '-' || pid <= 0 || pid == long(getpid()))
            continue;
        const char* q = end + 1;
        std::strtol(q, &end, 10);
        if (end == q || *end != 0)
            continue;
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(d), n, 0);
    }
    closedir(d);
}

std::string dirof(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}
}  // namespace

void pf_test_writefault(int32_t after) { writefault = after; }

int pf_open(const char* name, int how)
{
    // Opened without waiting, so that a FIFO or a device under the name
    // cannot hold the program up; only a regular file is kept, and read as
    // usual.
    int fd;
    do
        fd = ::open(name, (how == pf_readwrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (how == pf_readwrite && readonly(st)) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int32_t pf_filesize(int f)
{
    struct stat st;
    if (fstat(f, &st) != 0)
        return -1;
    if (st.st_size > INT32_MAX)
        return INT32_MAX;
    return int32_t(st.st_size);
}

int32_t pf_readblock(int f, void* buf, int32_t n)
{
    int32_t done = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        ssize_t r = ::read(f, p + done, size_t(n - done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += int32_t(r);
    }
    return done;
}

int pf_close(int f) { return ::close(f) == 0 ? 0 : -1; }

int pf_replacefile(const char* name, const void* buf, int32_t n)
{
    // Replace what the name stands for: through a symbolic link, the file it
    // points to, so that a link the player made stays a link.
    std::string target = name;
    mode_t mode = 0666;
    bool exists = false;
    struct stat st;
    if (stat(name, &st) == 0) {
        if (!S_ISREG(st.st_mode) || readonly(st) || access(name, W_OK) != 0)
            return -1;  // never replace a file we may not write
        exists = true;
        mode = st.st_mode & 07777;
        char real[PATH_MAX];
        if (realpath(name, real))
            target = real;
    } else if (errno != ENOENT) {
        return -1;
    }

    // A fresh temporary name beside the target, created exclusively and
    // never through a link.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld-%d", long(getpid()), attempt);
        temp = target + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return -1;
    }
    if (fd < 0)
        return -1;

    bool ok = writeall(fd, static_cast<const uint8_t*>(buf), n);
    if (ok && exists)
        ok = fchmod(fd, mode) == 0;
    if (ok)
        ok = fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return -1;
    }
    // Make the rename itself durable.
    int dfd = ::open(dirof(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    removestale(dirof(target), baseof(target));
    return 0;
}

namespace {
// Opens `name` for appending without waiting; only a regular file the
// program may write is kept. -1 when it cannot be opened so (errno tells
// why).
int openappend(const char* name)
{
    int fd;
    do
        fd = ::open(name, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || readonly(st)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Makes `name` holding `head`, whole or not at all: the head goes to a
// temporary file that is then linked under the name, which fails when
// another program made it first (then its head stands). Where the file
// system has no links, the file is created exclusively and the head
// written into it.
void makewithhead(const char* name, const char* head)
{
    const size_t n = std::strlen(head);
    char temp[4096];
    if (std::snprintf(temp, sizeof temp, "%s.new%ld", name, long(getpid())) >= int(sizeof temp))
        return;
    int fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool ok = writeall(fd, reinterpret_cast<const uint8_t*>(head), int32_t(n));
        const bool closed = ::close(fd) == 0;
        const int linked = ok && closed ? link(temp, name) : -1;
        const int why = errno;
        unlink(temp);
        if (!ok || !closed || linked == 0 || why == EEXIST)
            return;
        // No links on this file system: the plain way below.
    }
    fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
        writeall(fd, reinterpret_cast<const uint8_t*>(head), int32_t(n));
        ::close(fd);
    }
}
}  // namespace

int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head)
{
    int fd = openappend(name);
    if (fd < 0 && errno == ENOENT && head) {
        makewithhead(name, head);
        fd = openappend(name);
    }
    if (fd < 0)
        return -1;
    // One write: the kernel appends it whole. An injected fault writes only
    // the first bytes, as a full disk does.
    size_t want = size_t(n);
    if (writefault >= 0 && writefault < n) {
        want = size_t(writefault);
        writefault = -1;
    }
    ssize_t w;
    do
        w = ::write(fd, buf, want);
    while (w < 0 && errno == EINTR);
    ::close(fd);
    return w == ssize_t(n) ? 0 : -1;
}
