// Replacing a file whole: the new bytes in a temporary file beside it,
// flushed, then put in its place by an exchange of names that goes through
// only while the old file is the one the save expects.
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

bool files::same(const spot& s, const struct stat& st, const ident& was)
{
    if (!was.none && st.st_dev == was.dev && st.st_ino == was.ino)
        return true;
    sayonce(s.path, pf_swapped);
    return false;
}

namespace {
// The new file takes the old one's owner and group, as far as the process
// may give them: root may give both; anyone else the group alone, where it
// is one of their own. What cannot be given stays the player's.
void keepowner(int fd, const struct stat& old)
{
    struct stat now;
    if (fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (fchown(fd, old.st_uid, old.st_gid) == 0 || now.st_gid == old.st_gid)
        return;
    mayfail(fchown(fd, uid_t(-1), old.st_gid));
}

ident identof(const struct stat& st)
{
    ident i;
    i.none = false;
    i.dev = st.st_dev;
    i.ino = st.st_ino;
    return i;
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
        sayonce(s.path, pf_swapped);
        return -2;
    }
    if (errno == EEXIST || errno == ENOENT) {
        sayonce(s.path, pf_swapped);
        return -2;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A file system without exchanges: looked at just before the rename.
    const bool there = fstatat(s.dir, b, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != !was.none || (there && (st.st_dev != was.dev || st.st_ino != was.ino))) {
        sayonce(s.path, pf_swapped);
        return -2;
    }
    return renameat(s.dir, t, s.dir, b);
}

// Which file the save expects at the spot (`was`), from the file found
// there (`st` when it `exists`), the file the caller read and whether the
// caller found none. False when the save is refused: the file is not one
// we may write, or not the one expected.
bool expecting(const spot& s, const struct stat& st, bool exists, const struct stat* read, bool none, ident& was)
{
    if (exists && (readonly(st) || faccessat(s.dir, s.base.c_str(), W_OK, 0) != 0))
        return false;  // never replace a file we may not write
    was = read ? identof(*read) : exists && !none ? identof(st) : ident();
    was.any = !read && !none && !exists;
    if (exists ? !same(s, st, was) : !was.none) {
        if (!exists)
            sayonce(s.path, pf_swapped);
        return false;
    }
    return true;
}

// Writes the bytes into the new temporary file and flushes them. It gets
// the old file's reading and writing rights, and no other: the old file
// may be anyone's, and a set-id, sticky or executable bit copied from it
// would make the player's new file whatever its maker wanted.
bool fill(int fd, const pf_source& src, const struct stat* old)
{
    int64_t written;
    bool ok = writesource(fd, src, written);
    if (ok && old)
        ok = fchmod(fd, old->st_mode & 0666) == 0;
    pf_faults().savepause();
    if (ok)
        ok = flush(fd);
    pf_faults().savepause();
    return ok;
}

// Replaces the spot's file; `read` is the file the caller read, when it
// read one (else null: whatever is there as the save begins is replaced),
// and `none` that the caller found no file there.
int replaceat(spot& s, const pf_source& src, const struct stat* read, bool none)
{
    struct stat st;
    const atspot there = whatisat(s, st);
    const bool exists = there == atspot::file;
    ident was;
    if (there == atspot::refused || !expecting(s, st, exists, read, none, was))
        return -1;

    std::string temp;
    const int fd = maketemp(s, ".tmp", temp);
    if (fd < 0)
        return exists && (errno == EACCES || errno == EPERM) ? rewrite(s, src, was) : -1;
    flock(fd, LOCK_EX | LOCK_NB);  // new, so nobody else holds it
    if (exists)
        keepowner(fd, st);
    else
        adopt(fd, s.dst);
    const bool ok = fill(fd, src, exists ? &st : nullptr);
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
            return rewrite(s, src, was);
        return -1;
    }
    fsync(s.dir);  // makes the rename itself durable
    removestale(s);
    return 0;
}

}  // namespace

int pf_replacesource(const char* name, const pf_source& src, bool reading, int from)
{
    struct stat read;
    if (reading && from >= 0 && fstat(from, &read) != 0)
        return -1;
    spot s;
    if (!locate(name, s))
        return -1;
    const int r = replaceat(s, src, reading && from >= 0 ? &read : nullptr, reading && from < 0);
    closefolder(s);
    return r;
}
