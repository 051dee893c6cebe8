// What a program may do with a path, as POSIX systems tell it: access(),
// stat() and the file's type.
#include "platform/common/door.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each answer comes fresh from the system and nothing is kept, so it can be out of date by the
// time the caller acts on it. The access() checks go by the real user and group ids, whereas
// opening a file goes by the effective ones.
bool door_there(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool door_canread(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool door_canrun(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string door_unreadable(const std::string& path, bool* missing)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here before fstat() could
    // reject it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    std::string why;
    if (fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "it is a directory";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    ::close(fd);
    // Empty when the file opened and is a regular one.
    return why;
}

std::string door_unwritable(const std::string& dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "not a directory";
    // Creating an entry in a directory takes search permission as well as write.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return "";
}

std::FILE* door_readstream(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

// -1 when stat() fails, which keeps a failure apart from an empty file's 0.
int64_t door_sizeof(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

std::string door_programfile(const std::string& dir, const char* name) { return dir + "/" + name; }
