// Where a name is, on hostile ground: its folder opened and held first, the
// name in it opened never through a reparse point there; and the files
// opened to be read (pf_open...).
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace files;

// On failure `st` is left as it was, so a caller that goes on to read it must have a fresh one.
bool files::stateof(HANDLE h, state& st)
{
    BY_HANDLE_FILE_INFORMATION i;
    if (!GetFileInformationByHandle(h, &i))
        return false;
    st.attrs = i.dwFileAttributes;
    st.links = i.nNumberOfLinks;
    st.volume = i.dwVolumeSerialNumber;
    st.index = uint64_t(i.nFileIndexHigh) << 32 | i.nFileIndexLow;
    st.size = int64_t(uint64_t(i.nFileSizeHigh) << 32 | i.nFileSizeLow);
    st.written = uint64_t(i.ftLastWriteTime.dwHighDateTime) << 32 | i.ftLastWriteTime.dwLowDateTime;
    return true;
}

std::wstring files::finalname(HANDLE h)
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return L"";
        // On success the length comes without the closing null, so it is below the buffer's size;
        // otherwise `n` is the size needed, and the loop asks again with room for it.
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(n + 1);
    }
}

// The comparison ignores case, so a name given as "SCORES" still matches a file stored as
// "scores". In the player's own folder nothing is compared, because links are followed there.
bool files::direct(const spot& s, HANDLE h)
{
    if (!s.shared)
        return true;
    // Where the system cannot tell a final name (some network file systems),
    // the reparse point's mark alone decides.
    const std::wstring f = finalname(h), want = s.real + L"\\" + s.base;
    return s.real.empty() || f.empty() ||
           CompareStringOrdinal(f.data(), int(f.size()), want.data(), int(want.size()), TRUE) == CSTR_EQUAL;
}

bool files::readonly(const state& st) { return (st.attrs & FILE_ATTRIBUTE_READONLY) != 0; }

const char* files::kindof(DWORD attrs)
{
    // The link is tested before the folder because a junction carries both attributes.
    if (attrs & FILE_ATTRIBUTE_REPARSE_POINT)
        return "is a link or junction in a folder other users may write: it is not followed";
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        return "is a folder, not a file: it is left alone";
    return "is not a regular file: it is left alone";
}

// The full name is the key, so a relative and an absolute spelling of one file count as the same.
// `what` is no part of the key: a second, different complaint about the same file is not printed.
void files::sayonce(const std::string& path, const char* what)
{
    static std::vector<std::string> said;
    const std::string full = pf_fullpath(path.c_str());
    if (std::find(said.begin(), said.end(), full) != said.end())
        return;
    said.push_back(full);
    pf_errorln(("zindrako: " + full + " " + what).c_str());
}

void files::closefolder(spot& s)
{
    if (s.dir != INVALID_HANDLE_VALUE)
        CloseHandle(s.dir);
    s.dir = INVALID_HANDLE_VALUE;
}

// On success the caller holds `s.dir` and must give it to closefolder; on failure it is already
// closed and errno is set. The file itself need not exist, only its folder. `s` must come in fresh
// or from an earlier locate, as a folder it still holds is closed first.
bool files::locate(const char* name, spot& s)
{
    closefolder(s);
    const std::wstring full = longname(name);
    const size_t cut = full.rfind(L'\\');
    if (full.empty() || cut == std::wstring::npos || full.rfind(L"\\\\.\\", 0) == 0) {
        errno = ENOENT;
        return false;
    }
    s.path = name;
    s.folder = full.substr(0, cut);
    s.base = full.substr(cut + 1);
    // A name that ends in a separator, such as "C:\a\", names a folder and leaves no last part.
    if (s.base.empty()) {
        errno = EISDIR;
        return false;
    }
    // Held without sharing its deletion: nobody renames or replaces the
    // folder while a file in it is saved.
    const std::wstring open = s.folder.back() == L':' ? s.folder + L"\\" : s.folder;
    s.dir = CreateFileW(open.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    state st;
    if (s.dir == INVALID_HANDLE_VALUE || !stateof(s.dir, st) || !(st.attrs & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(s.dir) != FILE_TYPE_DISK) {
        // errno is worked out before closefolder, which resets `s.dir` and may change the last
        // error.
        errno = s.dir == INVALID_HANDLE_VALUE ? errnoof(GetLastError()) : ENOTDIR;
        closefolder(s);
        return false;
    }
    // READ_CONTROL was asked for above because ownfolder reads the folder's owner and ACL through
    // this handle.
    s.shared = !ownfolder(s.dir);
    if (s.shared)
        s.real = finalname(s.dir);
    return true;
}

// `s` must have been through locate, whose `shared` and `real` decide how links are treated here.
// The handle is the caller's to close. `why` is 0 on success; errno itself is not set by this
// function.
HANDLE files::openat(const spot& s, DWORD access, DWORD disposition, int& why, bool say, DWORD flags)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // In a shared folder a link is opened as itself, not its target, so its attributes give it
    // away below.
    const DWORD how = FILE_ATTRIBUTE_NORMAL | flags | (s.shared ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(s.name().c_str(), access, share, nullptr, disposition, how, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder in its place cannot be opened as a file: refused without
        // a word, as on POSIX systems (whatisat says what it is).
        why = errnoof(GetLastError());
        // The open's error is already in `why`, as this call may replace the last error. A folder
        // opened without backup semantics fails as access denied, which would otherwise read as
        // EACCES.
        const DWORD a = GetFileAttributesW(s.name().c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
            why = EISDIR;
        return INVALID_HANDLE_VALUE;
    }
    state st;
    const bool known = stateof(h, st);
    if (known && !direct(s, h))
        st.attrs |= FILE_ATTRIBUTE_REPARSE_POINT;  // reached through a link: refused as one
    // The checks are made on the open handle, not on the name, so they hold for the very file that
    // is returned. The disk test turns away pipes and consoles.
    const bool fit = known && !(st.attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                     GetFileType(h) == FILE_TYPE_DISK;
    if (!fit) {
        if (say && (st.attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            sayonce(s.path, kindof(st.attrs));
        // A junction gives ELOOP, not EISDIR. lockfile relies on these three values to tell an
        // unfit file from one that cannot be made.
        why = st.attrs & FILE_ATTRIBUTE_REPARSE_POINT ? ELOOP : st.attrs & FILE_ATTRIBUTE_DIRECTORY ? EISDIR : EINVAL;
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    why = 0;
    return h;
}

// The handle is closed before returning, so the answer may be out of date by the next call; openat
// checks again for itself.
atspot files::whatisat(const spot& s, state& st)
{
    // Backup semantics let a folder be opened too, so that it can be named in the refusal.
    const DWORD how = FILE_FLAG_BACKUP_SEMANTICS | (s.shared ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h =
        CreateFileW(s.name().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, how, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errnoof(GetLastError());
        // Only ENOENT counts as nothing there. Any other failure, such as access denied, is
        // refused without a line, with errno set.
        return errno == ENOENT ? atspot::none : atspot::refused;
    }
    const bool known = stateof(h, st);
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    if (known && !direct(s, h))
        st.attrs |= FILE_ATTRIBUTE_REPARSE_POINT;  // reached through a link: refused as one
    CloseHandle(h);
    if (known && disk && !(st.attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return atspot::file;
    sayonce(s.path, kindof(st.attrs));
    errno = st.attrs & FILE_ATTRIBUTE_REPARSE_POINT ? ELOOP : st.attrs & FILE_ATTRIBUTE_DIRECTORY ? EISDIR : EINVAL;
    return atspot::refused;
}

bool files::onename(const spot& s, const state& st)
{
    if (!s.shared || st.links == 1)
        return true;
    sayonce(s.path, "has other names (hard links) in a folder other users may write: it is not written");
    return false;
}

// The handle passes to the descriptor, or is closed on failure; either way the caller must not
// close it again.
int files::fdof(HANDLE h)
{
    const int fd = _open_osfhandle(intptr_t(h), _O_BINARY);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

HANDLE files::handleof(int fd) { return HANDLE(_get_osfhandle(fd)); }

// Refusals print nothing here, since `say` is false; the caller has only -1 and errno to go by.
int pf_open(const char* name, int how)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int why;
    HANDLE h = openat(s, GENERIC_READ | (how == pf_readwrite ? GENERIC_WRITE : 0), OPEN_EXISTING, why, false);
    closefolder(s);
    state st;
    // A file opened for writing whose state cannot be read is refused like a read-only one.
    if (h != INVALID_HANDLE_VALUE && how == pf_readwrite && (!stateof(h, st) || readonly(st))) {
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        why = EACCES;
    }
    if (h == INVALID_HANDLE_VALUE) {
        errno = why;
        return -1;
    }
    return fdof(h);
}

int64_t pf_filelength(int f)
{
    LARGE_INTEGER n;
    return GetFileSizeEx(handleof(f), &n) ? int64_t(n.QuadPart) : -1;
}

// A file of 3 GB is reported as 2147483647; a failure stays -1.
int32_t pf_filesize(int f)
{
    const int64_t n = pf_filelength(f);
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

// One ReadFile may bring less than asked, so it repeats until `n` bytes or the end. A count below
// `n` therefore means the end was reached; an error gives -1 even after some bytes were read.
int32_t pf_readblock(int f, void* buf, int32_t n)
{
    int32_t done = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        DWORD r = 0;
        if (!ReadFile(handleof(f), p + done, DWORD(n - done), &r, nullptr))
            return -1;
        if (r == 0)
            break;
        done += int32_t(r);
    }
    return done;
}

int32_t pf_readat(int f, int64_t at, void* buf, int32_t n)
{
    // A read at an offset moves a handle's position on Windows: put back.
    HANDLE h = handleof(f);
    LARGE_INTEGER zero{}, was{};
    if (!SetFilePointerEx(h, zero, &was, FILE_CURRENT))
        return -1;
    int32_t done = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        OVERLAPPED o{};
        // The offset goes in two halves: 5368709120 (5 GB) becomes OffsetHigh 1 and Offset
        // 0x40000000.
        o.Offset = DWORD(uint64_t(at + done));
        o.OffsetHigh = DWORD(uint64_t(at + done) >> 32);
        DWORD r = 0;
        if (!ReadFile(h, p + done, DWORD(n - done), &r, &o)) {
            // With an offset given, reading at or past the end fails with this error instead of
            // bringing 0 bytes; it is the end, not a fault.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            done = -1;
            break;
        }
        if (r == 0)
            break;
        done += int32_t(r);
    }
    SetFilePointerEx(h, was, nullptr, FILE_BEGIN);
    return done;
}

int pf_close(int f) { return _close(f) == 0 ? 0 : -1; }

// The text is in one static string that the next call overwrites, sayonce's included, so a caller
// that keeps it must copy it. A name with no full form comes back as given.
const char* pf_fullpath(const char* name)
{
    static std::string full;
    const std::wstring l = longname(name);
    if (l.empty())
        return name;
    full = shown(l);
    return full.c_str();
}
