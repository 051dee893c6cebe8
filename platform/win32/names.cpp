// Names between the program's UTF-8 and the system's UTF-16: drive
// letters, UNC names, either separator, the long form of every call.
#include "platform/win32/files.h"

#include <cerrno>
#include <string>
#include <vector>
#include <windows.h>

std::wstring files::wide(const std::string& s)
{
    if (s.empty())
        return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string files::narrow(const std::wstring& w)
{
    if (w.empty())
        return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

namespace {
bool separator(char c) { return c == '/' || c == '\\'; }
}  // namespace

bool files::absolute(const std::string& n)
{
    const bool drive = n.size() >= 3 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')) && n[1] == ':' &&
                       separator(n[2]);
    return drive || (n.size() >= 2 && separator(n[0]) && separator(n[1]));
}

std::wstring files::longname(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return L"";
    const std::wstring w = wide(name);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return L"";
        if (n < full.size())
            break;
        full.resize(n + 1);
    }
    const std::wstring f = full.data();
    if (f.rfind(L"\\\\?\\", 0) == 0 || f.rfind(L"\\\\.\\", 0) == 0)
        return f;  // the long form already, or a device (which no file is)
    if (f.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + f.substr(2);
    return L"\\\\?\\" + f;
}

std::string files::shown(const std::wstring& l)
{
    if (l.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return narrow(L"\\\\" + l.substr(8));
    if (l.rfind(L"\\\\?\\", 0) == 0)
        return narrow(l.substr(4));
    return narrow(l);
}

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
