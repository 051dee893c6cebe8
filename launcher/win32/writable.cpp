// Whether --record and --said can be written, told before anything runs,
// on Windows: the attributes at the name and of its folder, a reparse point
// (a link, a junction) at the name in a folder other users may write.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

std::string launch_unwritable(const std::string& path)
{
    const size_t last = path.find_last_of("/\\");
    std::string folder = last == std::string::npos ? "." : path.substr(0, last);
    if (!folder.empty() && folder.back() == ':')
        folder += '\\';
    // A link at the name in a folder that is not the player's own is never
    // written through (pf_startfile refuses it in the game as well).
    const DWORD at = GetFileAttributesW(pf_longwide(path).c_str());
    if (at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_REPARSE_POINT)) {
        bool foreign = false;
        const int dir = door_openfolder(folder, foreign);
        const bool own = dir >= 0 && door_ownfolderat(dir, foreign);
        if (dir >= 0)
            pf_close(dir);
        if (!own)
            return "it is a symbolic link in a folder other users may write";
    }
    if (at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_DIRECTORY))
        return "it is a directory";
    if (at != INVALID_FILE_ATTRIBUTES)
        return (at & FILE_ATTRIBUTE_READONLY) ? std::strerror(EACCES) : "";
    if (!door_there(folder))
        return std::strerror(errno);
    const std::string why = door_unwritable(folder);
    return why == "not a directory" ? folder + " is not a directory" : why;
}
