// Where a name is, on hostile ground: its folder opened first, the name in
// it looked at and opened without following a link; and the files opened to
// be read (pf_open...).
#include "platform/common/datadir.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/posix/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace files;

namespace {
// Turns a name into an open folder and a last part, then looks at or opens that part relative to
// the folder's descriptor, so that renaming the folder meanwhile does not lead elsewhere. locate
// fills the spot, whatisat and openat_reg work on it, and the caller of a successful locate ends
// with closefolder. pf_open takes that path for reading, and the block and size calls need just
// the descriptor it returns.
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
}  // namespace

bool files::readonly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Remembers the file and not the message, so a second, different complaint about the same file is
// silent too. A relative name is made full first, so that it matches the same file named
// absolutely.
void files::sayonce(const std::string& path, const char* what)
{
    static std::vector<std::string> said;
    const std::string full = path[0] == '/' ? path : pf_fullpath(path.c_str());
    if (std::find(said.begin(), said.end(), full) != said.end())
        return;
    said.push_back(full);
    pf_errorln(("zindrako: " + full + " " + what).c_str());
}

// The reset to -1 makes a second call harmless. A copied spot holds the same descriptor number,
// which is why lockable gives its copy a dup before both are closed.
void files::closefolder(spot& s)
{
    if (s.dir >= 0)
        ::close(s.dir);
    s.dir = -1;
}

bool files::locate(const char* name, spot& s)
{
    std::string p = name;
    bool foreign = false;
    // The bound ends a chain of links that circles; the folder is then closed and s.dir is -1.
    for (int hops = 0; hops < 40; hops++) {
        closefolder(s);
        bool route = false;
        s.dir = door_openfolder(dirof(p), route);
        if (s.dir < 0 || fstat(s.dir, &s.dst) != 0) {
            closefolder(s);
            return false;
        }
        // Once set it stays set, so a later folder in the chain is judged by how the earlier ones
        // were reached as well.
        foreign = foreign || route;
        s.path = p;
        s.base = baseof(p);
        s.shared = !door_ownfolder(s.dst, foreign);
        struct stat st;
        // A free name counts as found, so that a new file can be made there. In a shared folder a
        // link is left for whatisat or openat_reg to refuse.
        if (s.shared || fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t n = readlinkat(s.dir, s.base.c_str(), link, sizeof link - 1);
        if (n <= 0)
            break;
        link[n] = 0;
        // A relative target starts from the link's own folder: "a/b" pointing to "../c" becomes
        // "a/../c".
        p = link[0] == '/' ? std::string(link) : dirof(p) + "/" + link;
    }
    closefolder(s);
    return false;
}

const char* files::kindof(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link in a folder other users may write: it is not followed";
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a file: it is left alone";
    if (S_ISFIFO(st.st_mode))
        return "is a FIFO, not a file: it is left alone";
    return "is not a regular file: it is left alone";
}

atspot files::whatisat(const spot& s, struct stat& st)
{
    if (fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? atspot::none : atspot::refused;
    if (S_ISREG(st.st_mode))
        return atspot::file;
    sayonce(s.path, kindof(st));
    // ELOOP matches what an open with O_NOFOLLOW reports for a link.
    errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return atspot::refused;
}

bool files::onename(const spot& s, const struct stat& st)
{
    if (!s.shared || st.st_nlink == 1)
        return true;
    sayonce(s.path, "has other names (hard links) in a folder other users may write: it is not written");
    return false;
}

int files::openat_reg(const spot& s, int flags, int& why, bool say)
{
    int fd;
    do
        fd = openat(s.dir, s.base.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    // Kept before fstatat below can change errno; lockfile tells EACCES and ELOOP apart by it.
    why = fd < 0 ? errno : 0;
    if (fd < 0) {
        struct stat st;
        if (say && why == ELOOP && fstatat(s.dir, s.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            sayonce(s.path, kindof(st));
        return -1;
    }
    struct stat st;
    // Asks the open descriptor, not the name, so the file checked is the one that will be used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (say && (S_ISFIFO(st.st_mode) || S_ISDIR(st.st_mode)))
            sayonce(s.path, kindof(st));
        ::close(fd);
        why = EINVAL;
        return -1;
    }
    return fd;
}

// The group's bits are given whatever the umask says of the group, so that
// every member can save; where they cannot be given, the file stays as the
// umask made it and the save goes on. (Root never gets to play in a folder
// that belongs to someone else: the front door refuses it.)
void files::adopt(int fd, const struct stat& d)
{
    struct stat f;
    if (!door_shared(d.st_mode) || fstat(fd, &f) != 0)
        return;
    const mode_t group = S_ISDIR(f.st_mode) ? 070 : 060;  // a folder must be searched too
    // With a umask of 022 a new file is 0644, lacks the group's write bit and becomes 0664.
    if ((f.st_mode & group) != group)
        mayfail(fchmod(fd, (f.st_mode & 07777) | group));
}

int pf_open(const char* name, int how)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int why;
    const int fd = openat_reg(s, how == pf_readwrite ? O_RDWR : O_RDONLY, why, false);
    closefolder(s);
    struct stat st;
    // Root can open a 0444 file for writing, so the mode is checked as well.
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
    // A 3 GB file gives 2147483647 here; pf_filelength gives its real length.
    if (st.st_size > INT32_MAX)
        return INT32_MAX;
    return int32_t(st.st_size);
}

// Reads on after a short read, so a result below n means the file ended; an error gives -1 even
// after some bytes arrived.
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

// Leaves the descriptor's own position where it was, unlike pf_readblock.
int32_t pf_readat(int f, int64_t at, void* buf, int32_t n)
{
    int32_t done = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        const ssize_t r = pread(f, p + done, size_t(n - done), off_t(at + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += int32_t(r);
    }
    return done;
}

int64_t pf_filelength(int f)
{
    struct stat st;
    return fstat(f, &st) == 0 ? int64_t(st.st_size) : -1;
}

int pf_close(int f) { return ::close(f) == 0 ? 0 : -1; }

// A joined result lives in a static string and lasts until the next relative name is joined.
const char* pf_fullpath(const char* name)
{
    static std::string full;
    char dir[PATH_MAX];
    if (name[0] == '/' || !getcwd(dir, sizeof dir))
        return name;
    // In the root folder dir is "/" and dir[1] is 0, so "x" gives "/x" and not "//x".
    full = std::string(dir) + (dir[1] ? "/" : "") + name;
    return full.c_str();
}
