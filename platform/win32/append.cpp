// Appending to a file, a journal: whole lines in one write on a handle that
// may only append, a cut last line ended first, a missing file made with
// its head.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

using namespace files;

namespace {
// Opens the name at the spot to append to; only a regular file the program
// may write, with no other name in a shared folder, is kept.
HANDLE openappend(const spot& s)
{
    // Read too, for the end of its last line.
    const DWORD append = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    int why;
    HANDLE h = openat(s, append | FILE_READ_DATA, OPEN_EXISTING, why);
    if (h == INVALID_HANDLE_VALUE && why == EACCES)
        h = openat(s, append, OPEN_EXISTING, why);
    if (h == INVALID_HANDLE_VALUE) {
        errno = why;
        return h;
    }
    state st;
    if (!stateof(h, st) || readonly(st) || !onename(s, st)) {
        CloseHandle(h);
        errno = EACCES;
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Makes the name holding `head`, whole or not at all: the head goes to a
// temporary file that is then renamed to the name, which fails when another
// program made it first (then its head stands).
void makewithhead(const spot& s, const char* head)
{
    const int32_t n = int32_t(std::strlen(head));
    std::wstring temp;
    HANDLE h = maketemp(s, L".new", temp);
    if (h != INVALID_HANDLE_VALUE) {
        const bool ok = writeall(h, reinterpret_cast<const uint8_t*>(head), n) && flush(h);
        CloseHandle(h);
        const bool moved = ok && MoveFileExW(s.in(temp).c_str(), s.name().c_str(), MOVEFILE_WRITE_THROUGH);
        if (!moved)
            DeleteFileW(s.in(temp).c_str());
        return;
    }
    int why;
    h = openat(s, FILE_APPEND_DATA | SYNCHRONIZE, CREATE_NEW, why);
    if (h != INVALID_HANDLE_VALUE) {
        writeall(h, reinterpret_cast<const uint8_t*>(head), n);
        CloseHandle(h);
    }
}

// What the open file's last line needs before more is appended (pf_lineend).
const char* ending(HANDLE h, const char* mend)
{
    LARGE_INTEGER size;
    char last = '\n';
    DWORD got = 0;
    OVERLAPPED o{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
        o.Offset = DWORD(uint64_t(size.QuadPart - 1));
        o.OffsetHigh = DWORD(uint64_t(size.QuadPart - 1) >> 32);
        if (!ReadFile(h, &last, 1, &got, &o) || got != 1)
            last = '\n';
    }
    return pf_lineend(last, mend);
}
}  // namespace

int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend)
{
    spot s;
    if (!locate(name, s))
        return -1;
    HANDLE h = openappend(s);
    if (h == INVALID_HANDLE_VALUE && errno == ENOENT && head) {
        makewithhead(s, head);
        h = openappend(s);
    }
    closefolder(s);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    // One write on a handle that may only append: the system puts it whole
    // at the end. The end of the last line is looked at under a lock every
    // writer takes for its write; one held longer than a few milliseconds
    // leaves the look out rather than wait.
    OVERLAPPED lk;
    bool locked = false;
    for (int k = 0; k < 50 && !locked; k++) {
        lockbyte(lk);
        locked = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &lk);
        if (!locked)
            pf_sleepus(100);
    }
    std::string bytes = locked ? ending(h, mend) : "";
    bytes.append(static_cast<const char*>(buf), size_t(n));
    const DWORD want = DWORD(pf_faults().writable(int64_t(bytes.size())));
    DWORD w = 0;
    const bool wrote = WriteFile(h, bytes.data(), want, &w, nullptr);
    CloseHandle(h);  // which releases the lock
    return wrote && w == bytes.size() ? 0 : -1;
}
