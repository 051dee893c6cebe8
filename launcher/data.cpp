// The data directory made, and the scratch copy a replay plays in.
#include "launcher/launcher.h"
#include "platform/common/door.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Prepares the directory a program plays in and clears a temporary one away. makedata builds the
// given path from the top down, while scratchcopy fills a fresh directory through copyfile and
// hands back its path. The caller keeps that path, since dropscratch needs it to empty and remove
// the copy.
void makedata(const std::string& dir)
{
    const std::string why = door_rootrefusal(dir);
    if (!why.empty())
        door_fail(why);
    // For /a/b the parts tried are /a and then /a/b, so a parent is there before its child.
    for (size_t at = 1; at <= dir.size(); at++)
        if (at == dir.size() || dir[at] == '/') {
            const std::string part = dir.substr(0, at);
            const size_t up = part.rfind('/');
            const std::string parent = up == 0 ? "/" : part.substr(0, up);
            struct stat p, made;
            // A mkdir that fails, as on a folder already there, leaves its mode alone. The umask
            // may strip group write from a new folder (0777 under 022 gives 0755), so chmod puts
            // it back and keeps a set-group-ID bit.
            if (mkdir(part.c_str(), 0777) == 0 && stat(parent.c_str(), &p) == 0 && door_shared(p.st_mode) &&
                stat(part.c_str(), &made) == 0)
                chmod(part.c_str(), (made.st_mode & 07777) | S_IRWXG);
        }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0)
        door_fail("cannot write to the data directory " + dir);
}

namespace {
// Copies one file; a link, a FIFO or anything but a regular file is left out.
void copyfile(const std::string& from, const std::string& to)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return;
    struct stat st;
    if (fstat(in, &st) == 0 && S_ISREG(st.st_mode)) {
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        char buf[65536];
        ssize_t n;
        bool ok = out >= 0;
        while (ok && (n = read(in, buf, sizeof buf)) > 0)
            ok = write(out, buf, size_t(n)) == n;
        if (out >= 0)
            close(out);
        if (!ok)
            door_fail("cannot copy " + from + " for the replay: " + std::strerror(errno));
    }
    close(in);
}
}  // namespace

std::string scratchcopy(const std::string& data)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zindrako-replay.XXXXXX";
    if (!mkdtemp(dir.data()))
        door_fail("cannot make a scratch directory for the replay: " + dir + ": " + std::strerror(errno));
    if (DIR* d = opendir(data.c_str())) {
        // Skipping names with a leading dot drops . and .. along with hidden files.
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                copyfile(data + "/" + e->d_name, dir + "/" + e->d_name);
        closedir(d);
    }
    return dir;
}

namespace {
// Empties the directory open as `fd` (and closes it): its files, and the
// folders in it the same way; a link is removed, never followed.
void empty(int fd)
{
    // On success the stream owns fd, so closedir closes it; only a failed fdopendir leaves that to
    // us.
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return;
    }
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // Without AT_REMOVEDIR this fails on a folder, which is then opened, emptied and removed.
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
