// Whether --record and --said can be written, told before anything runs,
// on POSIX systems: the folder's mode and owner, a link at the name.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

std::string launch_unwritable(const std::string& path)
{
    const std::string folder = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    // A link at the name in a folder that is not the player's own is never
    // written through (pf_startfile refuses it in the game as well).
    bool foreign = false;
    const int dir = door_openfolder(folder, foreign);
    struct stat d, l;
    const bool planted = dir >= 0 && fstat(dir, &d) == 0 && !door_ownfolder(d, foreign) &&
                         fstatat(dir, path.substr(path.rfind('/') + 1).c_str(), &l, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISLNK(l.st_mode);
    if (dir >= 0)
        close(dir);
    if (planted)
        return "it is a symbolic link in a folder other users may write";
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? "it is a directory" : access(path.c_str(), W_OK) != 0 ? std::strerror(errno) : "";
    if (stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a directory";
    return access(folder.c_str(), W_OK | X_OK) != 0 ? std::strerror(errno) : "";
}
