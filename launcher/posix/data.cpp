// The data directory made, and the scratch copy a replay plays in, on POSIX
// systems: folders and files reached by descriptors, never through a link.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "quorvel/hiscore/hsclayout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void makedata(const std::string& dir)
{
    const std::string why = door_rootrefusal(dir);
    if (!why.empty())
        door_fail(why);
    for (size_t at = 1; at <= dir.size(); at++)
        if (at == dir.size() || dir[at] == '/') {
            const std::string part = dir.substr(0, at);
            const size_t up = part.rfind('/');
            const std::string parent = up == 0 ? "/" : part.substr(0, up);
            struct stat p, made;
            if (mkdir(part.c_str(), 0777) != 0 || stat(parent.c_str(), &p) != 0 || !door_shared(p.st_mode))
                continue;
            // The folder just made, never what a link put in its place.
            const int fd = open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0 && fstat(fd, &made) == 0)
                fchmod(fd, (made.st_mode & 07777) | S_IRWXG);
            if (fd >= 0)
                close(fd);
        }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0)
        door_fail("cannot write to the data directory " + dir);
}

namespace {
// Copies one of them from the folder open as `from` into the one open as
// `to`; a link, a FIFO or anything but a regular file is left out. What
// went wrong, or "".
std::string copyfile(int from, int to, const launch_replayfile& f, const std::string& data)
{
    const int in = openat(from, f.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return "";
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return "";
    }
    // A journal cut to its tail starts after the first line end in it.
    const bool cut = f.tail && st.st_size > f.most;
    bool skipping = cut && lseek(in, st.st_size - f.most, SEEK_SET) >= 0;
    int out = -1, failed = 0;
    char buf[65536];
    off_t left = f.most;
    ssize_t n = 0;
    while (!failed && left > 0 &&
           (n = read(in, buf, size_t(left < off_t(sizeof buf) ? left : off_t(sizeof buf)))) > 0) {
        left -= n;
        const char* at = buf;
        if (skipping) {
            const char* end = static_cast<const char*>(std::memchr(buf, '\n', size_t(n)));
            if (!end)
                continue;
            skipping = false;
            at = end + 1;
        }
        if (out < 0 && (out = openat(to, f.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) < 0)
            failed = errno;
        while (!failed && at < buf + n) {
            const ssize_t w = write(out, at, size_t(buf + n - at));
            failed = w < 0 ? errno : w == 0 ? ENOSPC : 0;
            at += w > 0 ? w : 0;
        }
    }
    if (n < 0 && !failed)
        failed = errno;
    if (out >= 0 && close(out) != 0 && !failed)
        failed = errno;
    close(in);
    if (failed)
        return "cannot copy " + door_joined(data, f.name) + " for the replay: " + std::strerror(failed);
    if (cut)
        launch_toldcut(f, data, st.st_size, out >= 0);
    return "";
}
}  // namespace

std::string scratchcopy(const std::string& data)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zindrako-replay.XXXXXX";
    if (!mkdtemp(dir.data()))
        door_fail("cannot make a scratch directory for the replay: " + dir + ": " + std::strerror(errno));
    const int to = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int from = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string failed = to < 0 ? "cannot open the scratch directory " + dir + ": " + std::strerror(errno) : "";
    for (const launch_replayfile& f : launch_replayfiles)
        if (from >= 0 && failed.empty())
            failed = copyfile(from, to, f, data);
    if (from >= 0)
        close(from);
    if (to >= 0)
        close(to);
    if (!failed.empty()) {
        // A full disk keeps nothing of the copy.
        dropscratch(dir);
        door_fail(failed);
    }
    return dir;
}

namespace {
// Empties the directory open as `fd` (and closes it): its files, and the
// folders in it the same way; a link is removed, never followed.
void empty(int fd)
{
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return;
    }
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (unlinkat(dirfd(d), e->d_name, 0) == 0)
            continue;
        const int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            empty(sub);
            unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR);
        }
    }
    closedir(d);
}
}  // namespace

void dropscratch(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        empty(fd);
    rmdir(dir.c_str());
}
