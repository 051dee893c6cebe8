// Replacing a file whole: the new bytes in a temporary file beside it,
// flushed, then put in its place by ReplaceFileW (which keeps the old
// file's security and attributes) or, where there is no old file or it
// cannot, MoveFileExW written through, only while the old file is the one
// the save expects.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"

#include <cerrno>
#include <string>
#include <windows.h>

using namespace files;

bool files::same(const spot& s, const state& st, const ident& was)
{
    if (!was.none && st.volume == was.volume && st.index == was.index)
        return true;
    sayonce(s.path, pf_swapped);
    return false;
}

namespace {
ident identof(const state& st)
{
    ident i;
    i.none = false;
    i.volume = st.volume;
    i.index = st.index;
    return i;
}

// Whether the program may write the file at the spot (its ACL, not only its
// read-only mark): a save never replaces a file it may not write.
bool maywrite(const spot& s)
{
    int why;
    HANDLE h = openat(s, FILE_WRITE_DATA, OPEN_EXISTING, why, false);
    if (h == INVALID_HANDLE_VALUE)
        return why == EBUSY;  // open elsewhere without sharing: the rename tells
    CloseHandle(h);
    return true;
}

// Puts the temporary file `temp` in the place of the spot's name, only while
// the name is still the file expected (looked at just before: Windows has
// no exchange of names); without an expected file the name must still be
// free. 0 when done; -1 with errno when refused; -2 when the file was
// exchanged (said).
int swapin(const spot& s, const std::wstring& temp, const ident& was)
{
    const std::wstring from = s.in(temp), to = s.name();
    if (was.any)
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : (errno = errnoof(GetLastError()), -1);
    if (was.none) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD e = GetLastError();
        if (e != ERROR_ALREADY_EXISTS && e != ERROR_FILE_EXISTS) {
            errno = errnoof(e);
            return -1;
        }
        sayonce(s.path, pf_swapped);
        return -2;
    }
    state st;
    if (whatisat(s, st) != atspot::file || st.volume != was.volume || st.index != was.index) {
        sayonce(s.path, pf_swapped);
        return -2;
    }
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                     nullptr, nullptr))
        return 0;
    // Where the old file's security cannot be kept (a share that keeps none):
    // the plain rename.
    const DWORD e = GetLastError();
    if (e == ERROR_UNABLE_TO_MOVE_REPLACEMENT || e == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 ||
        e == ERROR_UNABLE_TO_REMOVE_REPLACED || e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED) {
        if (e != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
            MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        errno = errnoof(GetLastError());
        return -1;
    }
    errno = errnoof(e);
    return -1;
}

bool expecting(const spot& s, const state& st, bool exists, const state* read, bool none, ident& was)
{
    if (exists && (readonly(st) || !maywrite(s)))
        return false;  // never replace a file we may not write
    was = read ? identof(*read) : exists && !none ? identof(st) : ident();
    was.any = !read && !none && !exists;
    if (exists ? !same(s, st, was) : !was.none) {
        if (!exists)
            sayonce(s.path, pf_swapped);
        return false;
    }
    return true;
}

bool fill(HANDLE h, const pf_source& src)
{
    int64_t written;
    bool ok = writesource(h, src, written);
    pf_faults().savepause();
    if (ok)
        ok = flush(h);
    pf_faults().savepause();
    return ok;
}

int replaceat(spot& s, const pf_source& src, const state* read, bool none)
{
    state st;
    const atspot there = whatisat(s, st);
    const bool exists = there == atspot::file;
    ident was;
    if (there == atspot::refused || !expecting(s, st, exists, read, none, was))
        return -1;

    std::wstring temp;
    // Held open while it is written, and written just before its rename:
    // the clean-up of another copy never takes it for abandoned.
    HANDLE h = maketemp(s, L".tmp", temp);
    if (h == INVALID_HANDLE_VALUE)
        return exists && (errno == EACCES || errno == EPERM) ? rewrite(s, src, was) : -1;
    const bool ok = fill(h, src);
    CloseHandle(h);
    int renamed = -1, refused = 0;
    if (ok) {
        renamed = swapin(s, temp, was);
        refused = errno;
    }
    if (renamed != 0) {
        DeleteFileW(s.in(temp).c_str());
        if (renamed == -1 && ok && exists && (refused == EACCES || refused == EPERM || refused == EBUSY))
            return rewrite(s, src, was);
        return -1;
    }
    removestale(s);
    return 0;
}

}  // namespace

int pf_replacesource(const char* name, const pf_source& src, bool reading, int from)
{
    state read;
    if (reading && from >= 0 && !stateof(handleof(from), read))
        return -1;
    spot s;
    if (!locate(name, s))
        return -1;
    const int r = replaceat(s, src, reading && from >= 0 ? &read : nullptr, reading && from < 0);
    closefolder(s);
    return r;
}
