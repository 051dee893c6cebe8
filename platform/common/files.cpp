// Files in the current directory, on POSIX.
//
// Every file is reached through its folder, opened first: in a folder that
// is not the player's own (door_ownfolder: a class's shared folder, /tmp,
// another user's folder or one reached through another user's link) the
// name is never followed as a symbolic link and nothing is written into a
// file that has other names, so that nobody who may write the folder can
// turn a save at another file of the player's. In a folder of the player's
// own, a link the player made is followed as it always was.
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <algorithm>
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
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {
int32_t writefault = -1;
bool syncfault = false;
int32_t savedelay = 0;  // milliseconds a save is held up at each step (tests)
int32_t lockwaitms = -1;

// How long a save waits for another copy's lock before it gives up and
// leaves its entry waiting in the outbox: long enough for the saves of a
// whole class saving at once (each takes milliseconds), short enough that
// a copy stopped in the middle of its save (suspended, or hung on a dead
// network folder) freezes this one only briefly, and that a save made as
// the program is asked to end (a logout) is done within a session
// manager's grace before it kills.
const int32_t lockwaitus = 3000000;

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

void holdup()
{
    if (savedelay > 0)
        pf_sleepus(savedelay * 1000);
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

// Flushes a written file to the disk; false on any error (or an injected
// fault). Until this succeeds the new bytes may be lost to a crash, so a
// save that has not flushed must not take the old file's place.
bool flush(int fd)
{
    if (syncfault) {
        syncfault = false;
        errno = EIO;
        return false;
    }
    return fsync(fd) == 0;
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

// Says `what` of the file `path` on standard error, once a run for each
// file: a save that meets it again says nothing more.
void sayonce(const std::string& path, const char* what)
{
    static std::vector<std::string> said;
    const std::string full = path[0] == '/' ? path : pf_fullpath(path.c_str());
    if (std::find(said.begin(), said.end(), full) != said.end())
        return;
    said.push_back(full);
    pf_errorln(("zindrako: " + full + " " + what).c_str());
}

// Where a name is: its folder, open, and its last part in it.
struct spot {
    int dir = -1;
    std::string path;  // the name as reached, for messages
    std::string base;
    struct stat dst;      // the folder
    bool shared = false;  // not the player's own (door_ownfolder): hostile ground
};

void leave(spot& s)
{
    if (s.dir >= 0)
        ::close(s.dir);
    s.dir = -1;
}

// Finds the file `name` stands for. In a folder of the player's own a
// symbolic link is followed to the end of its chain, which need not exist
// yet (a link the player made into a folder that fills later), so that a
// link stays a link; in any other folder the name is taken as it is, link
// or not. False when the folder cannot be opened or the chain never ends.
bool locate(const char* name, spot& s)
{
    std::string p = name;
    bool foreign = false;
    for (int hops = 0; hops < 40; hops++) {
        leave(s);
        bool route = false;
        s.dir = door_openfolder(dirof(p), route);
        if (s.dir < 0 || fstat(s.dir, &s.dst) != 0) {
            leave(s);
            return false;
        }
        foreign = foreign || route;
        s.path = p;
        s.base = baseof(p);
        s.shared = !door_ownfolder(s.dst, foreign);
        struct stat st;
        if (s.shared || fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t n = readlinkat(s.dir, s.base.c_str(), link, sizeof link - 1);
        if (n <= 0)
            break;
        link[n] = 0;
        p = link[0] == '/' ? std::string(link) : dirof(p) + "/" + link;
    }
    leave(s);
    return false;
}

// What kind of thing a name is, for the line that refuses it.
const char* kindof(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link in a folder other users may write: it is not followed";
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a file: it is left alone";
    if (S_ISFIFO(st.st_mode))
        return "is a FIFO, not a file: it is left alone";
    return "is not a regular file: it is left alone";
}

// What is at the spot: absent (0), a regular file (1, its state in st), or
// anything else (-1), which is refused with one line.
int look(const spot& s, struct stat& st)
{
    if (fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    if (S_ISREG(st.st_mode))
        return 1;
    sayonce(s.path, kindof(st));
    errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
}

// A regular file opened at the spot may be written: in a shared folder it
// must have no other name, which could be another user's file.
bool single(const spot& s, const struct stat& st)
{
    if (!s.shared || st.st_nlink == 1)
        return true;
    sayonce(s.path, "has other names (hard links) in a folder other users may write: it is not written");
    return false;
}

// Opens the name at the spot without following a link or waiting (a FIFO
// or a device cannot hold the program up); only a regular file is kept,
// and made blocking again. `why` tells why not. With `say`, a link, FIFO or
// folder in its place is refused with one line.
int openat_reg(const spot& s, int flags, int& why, bool say = true)
{
    int fd;
    do
        fd = openat(s.dir, s.base.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    why = fd < 0 ? errno : 0;
    if (fd < 0) {
        struct stat st;
        if (say && why == ELOOP && fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            sayonce(s.path, kindof(st));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (say && (S_ISFIFO(st.st_mode) || S_ISDIR(st.st_mode)))
            sayonce(s.path, kindof(st));
        ::close(fd);
        why = EINVAL;
        return -1;
    }
    return fd;
}

// A file the program makes in a folder a group shares (door_shared) is
// readable and writable by that group too, and a folder it makes there
// (screenshots/) usable by the group as well, whatever the umask says of the
// group, so that every member can save. (Root never gets to play in a
// folder that belongs to someone else: the front door refuses it.)
void adopt(int fd, const struct stat& d)
{
    struct stat f;
    if (fstat(fd, &f) != 0)
        return;
    const mode_t group = S_ISDIR(f.st_mode) ? 070 : 060;  // a folder must be searched too
    if (door_shared(d.st_mode) && (f.st_mode & group) != group && fchmod(fd, (f.st_mode & 07777) | group) != 0)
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

// Sixteen hexadecimal digits nobody can guess.
std::string randomname()
{
    uint8_t b[8];
#if defined(__EMSCRIPTEN__)
    const bool drawn = getentropy(b, sizeof b) == 0;  // the browser's generator: no getrandom there
#else
    const bool drawn = getrandom(b, sizeof b, GRND_NONBLOCK) == ssize_t(sizeof b);
#endif
    if (!drawn) {
        // Without the kernel's generator: the time, the process and a
        // counter, which a collision only makes the next try.
        static uint64_t count = 0;
        const uint64_t v = uint64_t(nowus()) * 6364136223846793005ull ^ uint64_t(getpid()) << 32 ^ ++count;
        for (int k = 0; k < 8; k++)
            b[k] = uint8_t(v >> (8 * k));
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t x : b) {
        s += hex[x >> 4];
        s += hex[x & 15];
    }
    return s;
}

// Makes a new file beside the spot's name, `base` + `infix` + random
// digits, exclusively and never through a link: a name someone made
// first is passed over for another. Gives its name in `made`; -1 with
// errno when no file can be made there.
int maketemp(const spot& s, const char* infix, std::string& made)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        made = s.base + infix + randomname();
        const int fd = openat(s.dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR))
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether n bytes can be written into the open file from its start: the
// file size limit allows them, and the disk has room for those beyond the
// blocks the file holds already. Checked before a file is written in
// place, which a write that stops part way would leave torn.
bool room(int fd, int32_t n)
{
    rlimit lim;
    if (getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < rlim_t(n))
        return false;
    struct stat st;
    struct statvfs v;
    if (fstat(fd, &st) != 0 || fstatvfs(fd, &v) != 0)
        return false;
    const int64_t held = int64_t(st.st_blocks) * 512;
    const int64_t free = int64_t(geteuid() == 0 ? v.f_bfree : v.f_bavail) * int64_t(v.f_frsize);
    return held >= n || free >= n - held;
}

// Which file a save expects at its name: the one it read (or, reading
// none, the one there as the save began), or none at all.
struct ident {
    bool none = true;  // and with `any`, whatever comes meanwhile is replaced
    bool any = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

ident identof(const struct stat& st)
{
    ident i;
    i.none = false;
    i.dev = st.st_dev;
    i.ino = st.st_ino;
    return i;
}

const char* const swapped = "was exchanged for another file or a link while it was saved: it is left as it is";

// Whether the file found is the one expected; otherwise the file was
// exchanged under the save (someone who may write the folder renamed
// another file or a link into its place), which is refused with one line.
bool same(const spot& s, const struct stat& st, const ident& was)
{
    if (!was.none && st.st_dev == was.dev && st.st_ino == was.ino)
        return true;
    sayonce(s.path, swapped);
    return false;
}

// Puts the temporary file `temp` (open as `fd`) in the place of the spot's
// name, only while the name is still the file expected: an exchange of the
// two names, after which the old file has the temporary name and is
// removed; if another file or a link had taken the name meanwhile, they are
// exchanged back and the new file removed. Without an expected file the
// name must still be free. 0 when done; -1 with errno when the rename is
// refused; -2 when the file was exchanged (said).
int swapin(const spot& s, const std::string& temp, [[maybe_unused]] int fd, const ident& was)
{
    const char* t = temp.c_str();
    const char* b = s.base.c_str();
    struct stat st;
    if (was.any)
        return renameat(s.dir, t, s.dir, b);
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    if (renameat2(s.dir, t, s.dir, b, was.none ? RENAME_NOREPLACE : RENAME_EXCHANGE) == 0) {
        if (was.none)
            return 0;
        if (fstatat(s.dir, t, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == was.dev && st.st_ino == was.ino) {
            unlinkat(s.dir, t, 0);
            return 0;
        }
        // Back as they were, and only the new file removed: what else the
        // temporary name may hold by then (the old file, if the names were
        // exchanged again meanwhile) is left, the entry waiting.
        struct stat mine;
        if (renameat2(s.dir, t, s.dir, b, RENAME_EXCHANGE) == 0 && fstat(fd, &mine) == 0 &&
            fstatat(s.dir, t, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == mine.st_dev && st.st_ino == mine.st_ino)
            unlinkat(s.dir, t, 0);
        sayonce(s.path, swapped);
        return -2;
    }
    if (errno == EEXIST || errno == ENOENT) {
        sayonce(s.path, swapped);
        return -2;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A file system without exchanges: looked at just before the rename.
    const bool there = fstatat(s.dir, b, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != !was.none || (there && (st.st_dev != was.dev || st.st_ino != was.ino))) {
        sayonce(s.path, swapped);
        return -2;
    }
    return renameat(s.dir, t, s.dir, b);
}

// Rewrites the file in place: where no temporary file can be made beside it
// (a folder the program may not write), or the file cannot be replaced
// (a sticky folder, a file mounted in place), this is the only way to save.
// Nothing is written unless all of it can be; the file is written from its
// start before any excess is cut, so it never becomes shorter than the new
// content.
int rewrite(const spot& s, const uint8_t* bytes, int32_t n, const ident& was)
{
    int why;
    const int fd = openat_reg(s, O_WRONLY, why);
    if (fd < 0)
        return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && same(s, st, was) && single(s, st) && room(fd, n) && writeall(fd, bytes, n);
    if (ok && st.st_size > n)
        ok = ftruncate(fd, n) == 0;
    holdup();
    if (ok)
        ok = flush(fd);
    if (::close(fd) != 0)
        ok = false;
    return ok ? 0 : -1;
}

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

// A temporary file of a save that was killed before its rename stays
// behind. Its writer holds a lock on it from just after making it until the
// rename, so one whose lock can be taken and that is older than that moment
// has no writer any more, wherever the writer ran: in another pid
// namespace, or on another machine sharing the folder. Such files of the
// same target are removed once a save of ours has succeeded; any other file
// (one being written, one we may not open, one of a name a save never
// makes) is left alone.
void removestale(const spot& s)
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

// Replaces the spot's file; `read` is the file the caller read, when it
// read one (else null: whatever is there as the save begins is replaced),
// and `none` that the caller found no file there.
int replaceat(spot& s, const uint8_t* bytes, int32_t n, const struct stat* read, bool none)
{
    struct stat st;
    const int there = look(s, st);
    if (there < 0)
        return -1;
    const bool exists = there == 1;
    if (exists && (readonly(st) || faccessat(s.dir, s.base.c_str(), W_OK, 0) != 0))
        return -1;  // never replace a file we may not write
    ident was = read ? identof(*read) : exists && !none ? identof(st) : ident();
    was.any = !read && !none && !exists;
    if (exists ? !same(s, st, was) : !was.none) {
        if (!exists)
            sayonce(s.path, swapped);
        return -1;
    }

    std::string temp;
    const int fd = maketemp(s, ".tmp", temp);
    if (fd < 0)
        return exists && (errno == EACCES || errno == EPERM) ? rewrite(s, bytes, n, was) : -1;
    flock(fd, LOCK_EX | LOCK_NB);  // new, so nobody else holds it
    if (exists)
        keepowner(fd, st);
    else
        adopt(fd, s.dst);

    // The old file's reading and writing rights, and no other: it may be
    // anyone's, and a set-id, sticky or executable bit copied from it would
    // make the player's new file whatever its maker wanted.
    bool ok = writeall(fd, bytes, n);
    if (ok && exists)
        ok = fchmod(fd, st.st_mode & 0666) == 0;
    holdup();
    if (ok)
        ok = flush(fd);
    holdup();
    // Put in place while still open, and so locked: the clean-up of another
    // copy never takes it for abandoned. The exchange never follows a link.
    int renamed = -1, refused = 0;
    if (ok) {
        renamed = swapin(s, temp, fd, was);
        refused = errno;
    }
    ::close(fd);
    if (renamed != 0) {
        // The new file is removed where it is still the temporary file; an
        // exchange refused has seen to its own.
        if (renamed == -1)
            unlinkat(s.dir, temp.c_str(), 0);
        // Written but not to be replaced here (a sticky folder, a file
        // mounted in place): written in place instead.
        if (renamed == -1 && ok && exists && (refused == EACCES || refused == EPERM || refused == EBUSY))
            return rewrite(s, bytes, n, was);
        return -1;
    }
    fsync(s.dir);  // makes the rename itself durable
    removestale(s);
    return 0;
}
}  // namespace

void pf_sleepus(int32_t us)
{
    timespec t{us / 1000000, long(us % 1000000) * 1000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void pf_test_savedelay(int32_t ms) { savedelay = ms; }

void pf_test_writefault(int32_t after) { writefault = after; }

void pf_test_lockwait(int32_t ms) { lockwaitms = ms; }

void pf_test_syncfault(bool on) { syncfault = on; }

int pf_open(const char* name, int how)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int why;
    const int fd = openat_reg(s, how == pf_readwrite ? O_RDWR : O_RDONLY, why, false);
    leave(s);
    struct stat st;
    if (fd >= 0 && how == pf_readwrite && (fstat(fd, &st) != 0 || readonly(st))) {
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
    spot s;
    if (!locate(name, s))
        return -1;
    const int r = replaceat(s, static_cast<const uint8_t*>(buf), n, nullptr, false);
    leave(s);
    return r;
}

int pf_replaceread(int from, const char* name, const void* buf, int32_t n)
{
    struct stat read;
    if (from >= 0 && fstat(from, &read) != 0)
        return -1;
    spot s;
    if (!locate(name, s))
        return -1;
    const int r = replaceat(s, static_cast<const uint8_t*>(buf), n, from >= 0 ? &read : nullptr, from < 0);
    leave(s);
    return r;
}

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
        if (fit && !single(s, st)) {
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
    leave(s);
    return fd;
}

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
    if (fstat(fd, &st) != 0 || readonly(st) || !single(s, st)) {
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

// What ends the file's last line before more is appended: nothing when it
// ends with a line end (or the file is empty), LF after a lone CR, else
// `mend`, which the caller makes such that the cut line can never read as
// a whole one.
std::string ending(int fd, const char* mend)
{
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) != 0 || st.st_size == 0 || pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n')
        return "";
    return last == '\r' ? "\n" : mend ? mend : "\r\n";
}
}  // namespace

int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int fd = openappend(s);
    if (fd < 0 && errno == ENOENT && head) {
        makewithhead(s, head);
        fd = openappend(s);
    }
    leave(s);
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
    size_t want = bytes.size();
    if (writefault >= 0 && size_t(writefault) < want) {
        want = size_t(writefault);
        writefault = -1;
    }
    ssize_t w;
    do
        w = ::write(fd, bytes.data(), want);
    while (w < 0 && errno == EINTR);
    ::close(fd);
    return w == ssize_t(bytes.size()) ? 0 : -1;
}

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
    if (fd >= 0 && fstat(fd, &st) == 0 && single(s, st) &&
        (!s.shared || !(s.dst.st_mode & S_ISGID) || (st.st_gid == s.dst.st_gid && (st.st_mode & 060) == 060)))
        return fd;
    if (fd >= 0)
        ::close(fd);
    refused = true;
    if (why != ELOOP)
        sayonce(s.path, "is not a lock file every player may use: scores wait until it is mended");
    return -1;
}
}  // namespace

int pf_lock(const char* name)
{
    spot s;
    if (!locate(name, s))
        return -1;
    struct stat st;
    const int there = look(s, st);
    if (there < 0 || (there == 1 && (readonly(st) || faccessat(s.dir, s.base.c_str(), W_OK, 0) != 0))) {
        leave(s);
        return -1;  // nothing will be saved, so nothing to guard
    }
    // The lock file beside the file, made once and then kept: removing it
    // would let two copies lock two different files of that name. Where it
    // cannot be made (a folder the program may not write) the file itself
    // is locked, which is then rewritten in place.
    spot l = s;
    l.dir = dup(s.dir);
    l.base = s.base + ".lock";
    l.path = s.path + ".lock";
    bool refused = false;
    int fd = l.dir >= 0 ? lockfile(l, refused) : -1;
    leave(l);
    if (fd < 0 && !refused && there == 1) {
        int why;
        fd = openat_reg(s, O_RDONLY, why);
    }
    leave(s);
    if (fd < 0)
        return -1;
    // Asked again and again rather than waited for, so that the wait can
    // end; at most a millisecond apart, so that a copy has the lock within
    // a millisecond of its release. A request to end the program (a
    // signal, the window closed) waits as long: the other copies ended
    // with it save in their turn.
    const int64_t start = nowus(), limit = lockwaitms >= 0 ? int64_t(lockwaitms) * 1000 : lockwaitus;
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

void pf_unlock(int lock)
{
    if (lock >= 0)
        ::close(lock);  // which releases the lock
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
    leave(f);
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

const char* pf_fullpath(const char* name)
{
    static std::string full;
    char dir[PATH_MAX];
    if (name[0] == '/' || !getcwd(dir, sizeof dir))
        return name;
    full = std::string(dir) + (dir[1] ? "/" : "") + name;
    return full.c_str();
}
