// What a program may do with a path, as Windows tells it: the file's
// attributes, and for a folder to be written in, a file made there and
// gone again (its ACL decides, which no attribute shows).
#include "platform/common/door.h"
#include "platform/win32/files.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <windows.h>

using namespace files;

namespace {
// The attributes of what is at `path`, links followed; INVALID_FILE_ATTRIBUTES
// with errno when nothing is.
DWORD attributes(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(longname(path).c_str(), GetFileExInfoStandard, &d)) {
        errno = errnoof(GetLastError());
        return INVALID_FILE_ATTRIBUTES;
    }
    return d.dwFileAttributes;
}

// Opens the file at `path` to read it, sharing it with every other use.
HANDLE openread(const std::string& path)
{
    HANDLE h = CreateFileW(longname(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        errno = errnoof(GetLastError());
    return h;
}
}  // namespace

bool door_there(const std::string& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool door_canread(const std::string& path)
{
    HANDLE h = openread(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool door_canrun(const std::string& path)
{
    const DWORD a = attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        errno = EACCES;
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string door_unreadable(const std::string& path, bool* missing)
{
    HANDLE h = openread(path);
    if (missing)
        *missing = h == INVALID_HANDLE_VALUE && errno == ENOENT;
    if (h == INVALID_HANDLE_VALUE)
        return std::strerror(errno);
    BY_HANDLE_FILE_INFORMATION info;
    std::string why;
    if (!GetFileInformationByHandle(h, &info))
        why = std::strerror(errnoof(GetLastError()));
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        why = "it is a directory";
    else if (GetFileType(h) != FILE_TYPE_DISK)
        why = "it is not a regular file";
    CloseHandle(h);
    return why;
}

std::string door_unwritable(const std::string& dir)
{
    const DWORD a = attributes(dir);
    if (a == INVALID_FILE_ATTRIBUTES)
        return std::strerror(errno);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY))
        return "not a directory";
    // A name no one else picks, made new and removed as it is closed.
    wchar_t name[64];
    std::swprintf(name, 64, L"\\.zindrako-%08lx%08lx", GetCurrentProcessId(), GetTickCount());
    std::wstring in = longname(dir);
    while (!in.empty() && (in.back() == L'\\' || in.back() == L'/'))
        in.pop_back();  // the long form takes no separator twice
    HANDLE h = CreateFileW((in + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::strerror(errnoof(GetLastError()));
    CloseHandle(h);
    return "";
}

std::FILE* door_readstream(const std::string& path)
{
    std::FILE* f = _wfopen(longname(path).c_str(), L"rb");
    if (!f && errno == 0)
        errno = ENOENT;
    return f;
}

int64_t door_sizeof(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(longname(path).c_str(), GetFileExInfoStandard, &d))
        return -1;
    return int64_t((uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
}

std::string door_programfile(const std::string& dir, const char* name) { return dir + "/" + name + ".exe"; }
