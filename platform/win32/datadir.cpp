// The directory a program plays in, on Windows: the player's folder under
// %APPDATA%\zindrako (the data, the settings and the outbox beside them),
// which folders are the player's own (their ACL), and the game programs'
// move into the directory --data names. Windows has no root to refuse and
// no setgid folder: what a program makes in a shared folder takes the
// folder's inherited ACL, which gives it to those the folder gives it to.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/settings.h"
#include "platform/win32/files.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

using namespace files;

namespace {
std::string environment(const wchar_t* name)
{
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
    return n > 0 && n < std::size(buf) ? pf_narrow(buf, int(n)) : "";
}

std::string whyfailed(DWORD e)
{
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string why = n ? pf_narrow(text, int(n)) : std::strerror(errnoof(e));
    if (text)
        LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    return why;
}
}  // namespace

std::string door_privatefolder()
{
    std::string roaming = environment(L"APPDATA");
    if (!door_rooted(roaming)) {
        const std::string profile = environment(L"USERPROFILE");
        roaming = door_rooted(profile) ? profile + "\\AppData\\Roaming" : "";
    }
    return roaming.empty() ? "" : pf_pathin(roaming, "zindrako");
}

std::string door_datafolder()
{
    const std::string base = door_privatefolder();
    return base.empty() ? "" : pf_pathin(base, "data");
}

std::string pf_settingspath()
{
    const std::string base = door_privatefolder();
    return base.empty() ? "" : pf_pathin(pf_pathin(base, "settings"), "zindrako.conf");
}

bool door_shared(unsigned) { return false; }

bool door_ownfolderat(int dir, bool foreign) { return !foreign && ownfolder(handleof(dir)); }

int door_openfolder(const std::string& path, bool& foreign)
{
    foreign = false;
    const std::wstring l = longname(path.empty() ? "." : path);
    HANDLE h = l.empty()
                   ? INVALID_HANDLE_VALUE
                   : CreateFileW(l.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = l.empty() ? ENOENT : errnoof(GetLastError());
        return -1;
    }
    state st;
    if (!stateof(h, st) || !(st.attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        errno = ENOTDIR;
        return -1;
    }
    return fdof(h);
}

std::string door_rootrefusal(const std::string&) { return ""; }

int door_enterfolder(const std::string& dir, std::string& why)
{
    bool foreign = false;
    const int fd = door_openfolder(dir, foreign);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    // Entered while held, so that it is the folder that was opened; by the
    // name a player reads where that is short enough to be the current one.
    const std::wstring l = longname(dir.empty() ? "." : dir);
    const std::wstring plain = pf_wide(shown(l));
    const bool entered = SetCurrentDirectoryW(plain.size() < MAX_PATH - 2 ? plain.c_str() : l.c_str());
    const DWORD e = GetLastError();
    pf_close(fd);
    if (!entered) {
        why = whyfailed(e);
        return -1;
    }
    return 0;
}

void door_enter()
{
    std::string failed;
    const int entered = door.data.empty() ? 0 : door_enterfolder(door.dataas, failed);
    if (entered < 0)
        door_fail("cannot use the data directory " + door.data + ": " + failed);
}
