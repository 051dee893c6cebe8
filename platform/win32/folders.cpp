// Paths and folders as the shared code needs them: a path's folder (either
// separator; a drive's root keeps its own), a name in a folder, what stands
// at a path, folders made.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"

#include <cerrno>
#include <string>
#include <windows.h>

using namespace files;

// The cut falls at the last separator of either kind: "C:\a\b" gives "C:\a", and a bare name gives
// "". For "C:\x" the separator is at 2, so three characters are kept: "C:" alone would mean the
// drive's current directory, not its root.
std::string pf_folderof(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        return "";
    if (cut == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, cut);
}

// The result points into `path`, so it lives as long as that does. A colon counts only as the
// second character: "C:notes" gives "notes". A path that ends in a separator gives an empty name.
const char* pf_filename(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\' || (*p == ':' && p == path + 1))
            name = p + 1;
    return name;
}

std::string pf_pathin(const std::string& folder, const char* name)
{
    const bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    return folder + (ends ? "" : "\\") + name;
}

// Returns 0 for nothing, 1 for a file on a disk, 2 for anything else, such as a folder, and -1
// with errno when it cannot tell. Links are followed, so the answer is about their target.
int pf_whatstands(const char* path)
{
    const std::wstring l = longname(path);
    HANDLE h =
        l.empty() ? INVALID_HANDLE_VALUE
                  : CreateFileW(l.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = l.empty() ? ENOENT : errnoof(GetLastError());
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    }
    state st;
    const bool known = stateof(h, st);
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!known) {
        errno = EIO;
        return -1;
    }
    return disk && !(st.attrs & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 2;
}

bool pf_makefolders(const std::string& dir)
{
    const std::wstring l = longname(dir);
    if (l.empty())
        return false;
    // Past the root: \\?\C:\ or \\?\UNC\server\share\.
    size_t from = 4;
    if (l.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        from = l.find(L'\\', 8);
        from = from == std::wstring::npos ? l.size() : l.find(L'\\', from + 1);
    } else {
        // For \\?\C:\a\b the root's separator is at 6 and is skipped; the loop makes \\?\C:\a, and
        // the call after it makes the whole name.
        from = l.find(L'\\', 4);
    }
    for (size_t at = from; at != std::wstring::npos && at < l.size(); at = l.find(L'\\', at + 1))
        if (at > from)
            CreateDirectoryW(l.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(l.c_str(), nullptr);
    // The calls' own results are ignored, since a folder that already exists fails to be made;
    // what stands there at the end decides.
    const DWORD a = GetFileAttributesW(l.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
