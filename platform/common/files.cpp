// Files in the current directory, on POSIX.
#include "platform/platform.h"
#include "platform/testing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int32_t writefault = -1;
int32_t savedelay = 0;  // milliseconds a save is held up at each step (tests)

// How long a save waits for another copy's lock before it goes on without
// one: far longer than any save takes, short enough that a copy stopped in
// the middle of its save (suspended, or hung on a dead network folder) does
// not freeze this one.
const int32_t lockwaitus = 10000000;

// A temporary file this much older than now, whose lock nobody holds, was
// left by a save that was killed. The age covers the moment between making
// the file and locking it.
const int stalesecs = 10;

int64_t nowus()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void sleepus(int32_t us)
{
    timespec t{us / 1000000, long(us % 1000000) * 1000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void holdup()
{
    if (savedelay > 0)
        sleepus(savedelay * 1000);
}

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

std::string dirof(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// What `name` stands for: the end of its chain of symbolic links, which
// need not exist yet (a link the player made into a folder that fills
// later), so that a link stays a link. Empty when the chain never ends.
std::string resolve(const char* name)
{
    std::string p = name;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        char link[PATH_MAX];
        ssize_t n = readlink(p.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return "";
        link[n] = 0;
        p = link[0] == '/' ? std::string(link) : dirof(p) + "/" + link;
    }
    return "";
}

// The file the name stands for may be saved: it is absent, or a regular
// file the program may write. Gives the file's state in `st` and whether it
// exists.
bool saveable(const std::string& target, struct stat& st, bool& exists)
{
    exists = stat(target.c_str(), &st) == 0;
    if (!exists)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && !readonly(st) && access(target.c_str(), W_OK) == 0;
}

// A file the program makes in a folder a group shares (setgid and writable
// by its group) is readable and writable by that group too, whatever the
// umask says of the group, so that every member can save. Run as root in a
// folder that belongs to someone else, the program gives what it makes to
// the folder's owner, who could not replace it otherwise.
void adopt(int fd, const std::string& dir)
{
    struct stat d, f;
    if (stat(dir.c_str(), &d) != 0 || fstat(fd, &f) != 0)
        return;
    if ((d.st_mode & S_ISGID) && (d.st_mode & S_IWGRP) && (f.st_mode & 060) != 060 &&
        fchmod(fd, (f.st_mode & 07777) | 060) != 0)
        return;
    if (geteuid() == 0 && d.st_uid != 0 && fchown(fd, d.st_uid, d.st_gid) != 0)
        return;
}

// The new file takes the old one's owner and group, as far as the process
// may give them (root may; anyone may give a group of their own).
void keepowner(int fd, const struct stat& old)
{
    struct stat now;
    if (fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
        if (fchown(fd, uid_t(-1), old.st_gid) != 0)
            return;
}

// Rewrites the file in place: where no temporary file can be made beside it
// (a folder the program may not write), or the file cannot be replaced
// (a sticky folder, a file mounted in place), this is the only way to save.
// The file is written from its start before any excess is cut, so it never
// becomes shorter than the new content.
int rewrite(const std::string& path, const uint8_t* bytes, int32_t n)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && writeall(fd, bytes, n);
    if (ok && st.st_size > n)
        ok = ftruncate(fd, n) == 0;
    holdup();
    if (ok)
        ok = fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok ? 0 : -1;
}

// The end of a temporary name as pf_replacefile makes it: digits, a dash,
// digits.
bool tempsuffix(const char* s)
{
    const char* p = s;
    while (*p >= '0' && *p <= '9')
        p++;
    if (p == s || *p != '-')
        return false;
    const char* q = ++p;
    while (*p >= '0' && *p <= '9')
        p++;
    return p != q && *p == 0;
}

// A temporary file of a save that was killed before its rename stays
// behind. Its writer holds a lock on it from just after making it until the
// rename, so one whose lock can be taken and that is older than that moment
// has no writer any more, wherever the writer ran: in another pid
// namespace, or on another machine sharing the folder. Such files of the
// same target are removed once a save of ours has succeeded; any other file
// (one being written, one we may not open, one of a name a save never
// makes) is left alone.
void removestale(const std::string& dir, const std::string& base)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const std::string prefix = base + ".tmp";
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
}  // namespace

void pf_test_savedelay(int32_t ms) { savedelay = ms; }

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
    const std::string target = resolve(name);
    struct stat st;
    bool exists;
    if (target.empty() || !saveable(target, st, exists))
        return -1;  // never replace a file we may not write
    const uint8_t* bytes = static_cast<const uint8_t*>(buf);

    // A fresh temporary name beside the target, created exclusively and
    // never through a link.
    std::string temp;
    int fd = -1, why = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld-%d", long(getpid()), attempt);
        temp = target + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            why = errno;
            break;
        }
    }
    if (fd < 0)
        return exists && (why == EACCES || why == EPERM) ? rewrite(target, bytes, n) : -1;
    flock(fd, LOCK_EX | LOCK_NB);  // new, so nobody else holds it
    if (exists)
        keepowner(fd, st);
    else
        adopt(fd, dirof(target));

    bool ok = writeall(fd, bytes, n);
    if (ok && exists)
        ok = fchmod(fd, st.st_mode & 07777) == 0;
    holdup();
    if (ok)
        ok = fsync(fd) == 0;
    holdup();
    // Renamed while still open, and so locked: the clean-up of another copy
    // never takes it for abandoned.
    int renamed = -1, refused = 0;
    if (ok) {
        renamed = rename(temp.c_str(), target.c_str());
        refused = errno;
    }
    ::close(fd);
    if (renamed != 0) {
        unlink(temp.c_str());
        // Written but not to be replaced here (a sticky folder, a file
        // mounted in place): written in place instead.
        if (ok && exists && (refused == EACCES || refused == EPERM || refused == EBUSY))
            return rewrite(target, bytes, n);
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
        adopt(fd, dirof(name));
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
        adopt(fd, dirof(name));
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

int pf_lock(const char* name)
{
    const std::string target = resolve(name);
    struct stat st;
    bool exists;
    if (target.empty() || !saveable(target, st, exists))
        return -1;  // nothing will be saved, so nothing to guard
    // The lock file beside the file, made once and then kept: removing it
    // would let two copies lock two different files of that name. Where it
    // cannot be made (a folder the program may not write) the file itself
    // is locked, which is then rewritten in place.
    const std::string lock = target + ".lock";
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        adopt(fd, dirof(target));
    } else if (errno == EEXIST) {
        fd = ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == EACCES)
            fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0 && exists)
        fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat ls;
    if (fstat(fd, &ls) == 0 && S_ISREG(ls.st_mode)) {
        // Asked again and again rather than waited for, so that the wait can
        // end; at most a millisecond apart, so that a copy has the lock
        // within a millisecond of its release.
        const int64_t start = nowus();
        int32_t pause = 100;
        for (;;) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                return fd;
            if ((errno != EWOULDBLOCK && errno != EINTR) || nowus() - start >= lockwaitus)
                break;
            sleepus(pause);
            if (pause < 1000)
                pause *= 2;
        }
    }
    ::close(fd);
    return -1;
}

void pf_unlock(int lock)
{
    if (lock >= 0)
        ::close(lock);  // which releases the lock
}

const char* pf_fullpath(const char* name)
{
    static std::string full;
    char dir[PATH_MAX];
    if (name[0] == '/' || !getcwd(dir, sizeof dir))
        return name;
    full = std::string(dir) + (dir[1] ? "/" : "") + name;
    return full.c_str();
}
