// The data directory made, and the scratch copy a replay plays in, on
// Windows: the copy in the player's temporary folder, made by a name no
// other folder has, its files read never through a reparse point (a link,
// a junction) and written only as new files.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

void makedata(const std::string& dir)
{
    const std::string why = door_rootrefusal(dir);
    if (!why.empty())
        door_fail(why);
    pf_makefolders(dir);
    if (!door_unwritable(dir).empty())
        door_fail("cannot write to the data directory " + dir);
}

namespace {
bool writeall(HANDLE h, const char* at, DWORD n, int& failed)
{
    while (n > 0) {
        DWORD w = 0;
        if (!WriteFile(h, at, n, &w, nullptr) || w == 0) {
            failed = w == 0 && GetLastError() == ERROR_SUCCESS ? ENOSPC : pf_errnoof(GetLastError());
            return false;
        }
        at += w;
        n -= w;
    }
    return true;
}

// Copies one of the files a replay reads from the data directory into the
// scratch copy; a reparse point, a folder or anything but a file on a disk
// is left out. What went wrong, or "".
std::string copyfile(const std::wstring& from, const std::wstring& to, const launch_replayfile& f,
                     const std::string& data)
{
    const std::wstring name = pf_wide(f.name);
    HANDLE in =
        CreateFileW((from + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return "";
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(in, &info) || GetFileType(in) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(in);
        return "";
    }
    const int64_t size = int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // A journal cut to its tail starts after the first line end in it.
    const bool cut = f.tail && size > f.most;
    LARGE_INTEGER start;
    start.QuadPart = size - f.most;
    bool skipping = cut && SetFilePointerEx(in, start, nullptr, FILE_BEGIN);
    HANDLE out = INVALID_HANDLE_VALUE;
    int failed = 0;
    static char buf[65536];
    int64_t left = f.most;
    DWORD n = 0;
    bool read = true;
    while (!failed && left > 0 &&
           (read = ReadFile(in, buf, DWORD(left < int64_t(sizeof buf) ? left : int64_t(sizeof buf)), &n, nullptr)) &&
           n > 0) {
        left -= n;
        const char* at = buf;
        if (skipping) {
            const char* end = static_cast<const char*>(std::memchr(buf, '\n', n));
            if (!end)
                continue;
            skipping = false;
            at = end + 1;
        }
        if (out == INVALID_HANDLE_VALUE &&
            (out = CreateFileW((to + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE)
            failed = pf_errnoof(GetLastError());
        if (!failed)
            writeall(out, at, DWORD(buf + n - at), failed);
    }
    if (!read && !failed)
        failed = pf_errnoof(GetLastError());
    if (out != INVALID_HANDLE_VALUE && !CloseHandle(out) && !failed)
        failed = pf_errnoof(GetLastError());
    CloseHandle(in);
    if (failed)
        return "cannot copy " + door_joined(data, f.name) + " for the replay: " + std::strerror(failed);
    if (cut)
        launch_toldcut(f, data, size, out != INVALID_HANDLE_VALUE);
    return "";
}

// Empties the folder: its files, and the folders in it the same way; a
// reparse point is removed, never followed.
void empty(const std::wstring& dir)
{
    WIN32_FIND_DATAW e;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = e.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = dir + L"\\" + name;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), e.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW(path.c_str());
        else if (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveDirectoryW(path.c_str());  // the junction itself, not what it leads to
        else {
            empty(path);
            RemoveDirectoryW(path.c_str());
        }
    } while (FindNextFileW(find, &e));
    FindClose(find);
}
}  // namespace

std::string scratchcopy(const std::string& data)
{
    wchar_t tmp[MAX_PATH + 1];
    const DWORD t = GetTempPathW(MAX_PATH + 1, tmp);
    std::wstring base = t > 0 && t <= MAX_PATH ? std::wstring(tmp, t) : L"C:\\Windows\\Temp\\";
    if (base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    // A name of six letters and digits, tried afresh while it is taken.
    std::wstring dir;
    uint64_t mix = GetTickCount64() * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
    DWORD made = ERROR_ALREADY_EXISTS;
    for (int tries = 0; tries < 1000 && made == ERROR_ALREADY_EXISTS; tries++) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        mix = (mix ^ uint64_t(now.QuadPart)) * 0x2545F4914F6CDD1Dull + uint64_t(tries);
        std::wstring name = L"zindrako-replay.";
        for (int i = 0; i < 6; i++)
            name += L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(mix >> (i * 6 + 16)) % 62];
        dir = base + name;
        made = CreateDirectoryW(dir.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
    }
    const std::string shown = pf_narrow(dir.c_str());
    if (made != ERROR_SUCCESS)
        door_fail("cannot make a scratch directory for the replay: " + shown + ": " + std::strerror(pf_errnoof(made)));
    std::string failed;
    for (const launch_replayfile& f : launch_replayfiles)
        if (failed.empty())
            failed = copyfile(pf_longwide(data), dir, f, data);
    if (!failed.empty()) {
        // A full disk keeps nothing of the copy.
        dropscratch(shown);
        door_fail(failed);
    }
    return shown;
}

void dropscratch(const std::string& dir)
{
    const std::wstring w = pf_wide(dir);
    // The replay played in it as the launcher's current directory, which
    // Windows does not remove: the folder above it is current instead.
    const size_t up = w.find_last_of(L"/\\");
    if (up != std::wstring::npos)
        SetCurrentDirectoryW(w.substr(0, up + 1).c_str());
    empty(w);
    RemoveDirectoryW(w.c_str());
}
