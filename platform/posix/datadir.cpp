// The directory a program plays in: the player's private folder (and the
// settings file's, beside it in the XDG tree), a folder a group shares,
// root's rule, and the game programs' move into the directory --data names.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether the current directory was reached through a link of another
// user's: the game's data directory when it was entered so, by the game
// or by zindrako before it (which says so in the environment).
bool hereforeign = false;

const char* const foreignvariable = "ZINDRAKO_FOREIGN_DATA";

// A link of another user's than the process's (or root's).
bool foreignlink(const struct stat& l) { return l.st_uid != geteuid() && l.st_uid != 0; }

std::string belongs(const std::string& dir, uid_t uid)
{
    const passwd* pw = getpwuid(uid);
    const std::string who = pw ? pw->pw_name : "user " + std::to_string(uid);
    return "will not run as root in " + door_absolute(dir.empty() ? "." : dir) + ", which belongs to " + who +
           "; run it as that user";
}
}  // namespace

std::string door_privatefolder()
{
    const char* x = std::getenv("XDG_DATA_HOME");
    const char* h = std::getenv("HOME");
    if (x && x[0] == '/')
        return x;
    if (h && h[0] == '/')
        return std::string(h) + "/.local/share";
    return "";
}

std::string door_datafolder()
{
    const std::string base = door_privatefolder();
    return base.empty() ? "" : base + "/zindrako";
}

std::string pf_settingspath()
{
    // XDG: a relative XDG_CONFIG_HOME is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/zindrako/zindrako.conf";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/zindrako/zindrako.conf";
    return "";
}

bool door_shared(unsigned mode) { return (mode & S_ISGID) && (mode & S_IWGRP); }

bool door_ownfolder(const struct stat& d, bool foreign)
{
    return !foreign && d.st_uid == geteuid() && (d.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0;
}

bool door_ownfolderat(int dir, bool foreign)
{
    struct stat d;
    return fstat(dir, &d) == 0 && door_ownfolder(d, foreign);
}

int door_openfolder(const std::string& path, bool& foreign)
{
    foreign = path.empty() || path[0] != '/' ? hereforeign : false;
    std::string rest = path;
    int at;
    do
        at = open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (at < 0 && errno == EINTR);
    for (int hops = 0; at >= 0;) {
        const size_t from = rest.find_first_not_of('/');
        if (from == std::string::npos)
            return at;
        const size_t to = rest.find('/', from);
        const std::string part = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
        rest = to == std::string::npos ? "" : rest.substr(to);
        if (part == ".")
            continue;
        int next;
        do
            next = openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (next < 0 && errno == EINTR);
        const int why = errno;
        struct stat l;
        char link[PATH_MAX];
        ssize_t n = 0;
        if (next < 0 && (why == ELOOP || why == ENOTDIR) && fstatat(at, part.c_str(), &l, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(l.st_mode) && ++hops <= 40 && (n = readlinkat(at, part.c_str(), link, sizeof link - 1)) > 0) {
            // The link's target in its place, from the link's folder or
            // from the root.
            link[n] = 0;
            foreign = foreign || foreignlink(l);
            rest = std::string(link) + rest;
            if (link[0] == '/') {
                close(at);
                at = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
            continue;
        }
        close(at);
        at = next;
        errno = why;
        if (next < 0 && hops > 40)
            errno = ELOOP;
    }
    return -1;
}

std::string door_rootrefusal(const std::string& dir)
{
    if (geteuid() != 0)
        return "";
    std::string d = dir.empty() ? "." : dir;
    struct stat st;
    while (stat(d.c_str(), &st) != 0) {
        const size_t slash = d.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos)
            return "";
        d = slash == 0 ? "/" : d.substr(0, slash);
    }
    return st.st_uid == 0 ? "" : belongs(dir, st.st_uid);
}

int door_enterfolder(const std::string& dir, std::string& why)
{
    bool foreign = false;
    const int fd = door_openfolder(dir, foreign);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Root's rule again, for the folder that was opened: the one judged
    // before may have been swapped since.
    if (geteuid() == 0 && st.st_uid != 0) {
        why = belongs(dir, st.st_uid);
        close(fd);
        return 1;
    }
    if (fchdir(fd) != 0) {
        why = std::strerror(errno);
        close(fd);
        return -1;
    }
    close(fd);
    hereforeign = foreign;
    if (foreign)
        setenv(foreignvariable, "1", 1);
    else
        unsetenv(foreignvariable);
    return 0;
}

void door_enter()
{
    const std::string why = door_rootrefusal(door.data);
    if (!why.empty())
        door_fail(why);
    const char* told = std::getenv(foreignvariable);
    hereforeign = told && std::strcmp(told, "1") == 0;
    std::string failed;
    const int entered = door.data.empty() ? 0 : door_enterfolder(door.dataas, failed);
    if (entered > 0)
        door_fail(failed);
    if (entered < 0)
        door_fail("cannot use the data directory " + door.data + ": " + failed);
}
