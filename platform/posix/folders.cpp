// Paths and folders as the shared code needs them: a path's folder and its
// file's name, a name in a folder, what stands at a path, folders made.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

std::string pf_folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

const char* pf_filename(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string pf_pathin(const std::string& folder, const char* name) { return folder + "/" + name; }

int pf_whatstands(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return S_ISREG(st.st_mode) ? 1 : 2;
    return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
}

bool pf_makefolders(const std::string& dir)
{
    for (size_t at = 1; at <= dir.size(); at++)
        if (at == dir.size() || dir[at] == '/') {
            const std::string part = dir.substr(0, at);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
