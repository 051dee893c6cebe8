// Names in the long form of every call: drive letters, UNC names, either
// separator; the system's errors as errno.
#include "platform/win32/files.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <string>
#include <vector>
#include <windows.h>

std::wstring files::longname(const std::string& name)
{
    // A null inside the name would end it early in the system's calls, and another file would be
    // opened.
    if (name.empty() || name.find('\0') != std::string::npos)
        return L"";
    const std::wstring w = pf_wide(name);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return L"";
        // A length below the buffer's size means the name fitted; otherwise `n` is the size
        // needed.
        if (n < full.size())
            break;
        full.resize(n + 1);
    }
    const std::wstring f = full.data();
    if (f.rfind(L"\\\\?\\", 0) == 0 || f.rfind(L"\\\\.\\", 0) == 0)
        return f;  // the long form already, or a device (which no file is)
    // \\server\share\a becomes \\?\UNC\server\share\a: the two leading separators give way to the
    // prefix.
    if (f.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + f.substr(2);
    return L"\\\\?\\" + f;
}

std::string files::shown(const std::wstring& l)
{
    // UNC is tested first, since the shorter prefix matches it too and would leave
    // "UNC\server\share".
    if (l.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return pf_narrow((L"\\\\" + l.substr(8)).c_str());
    if (l.rfind(L"\\\\?\\", 0) == 0)
        return pf_narrow(l.c_str() + 4);
    return pf_narrow(l.c_str());
}

// Callers branch on these values: whatisat takes ENOENT as nothing there, and lockfile tries again
// read-only on EACCES. Moving an error to another group changes what they do. Errors not listed
// become EIO.
int files::errnoof(DWORD e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    default: return EIO;
    }
}
