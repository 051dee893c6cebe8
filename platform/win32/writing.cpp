// Writing files: every byte or a failure, the flush to the disk, and new
// files under names nobody can guess.
#define _CRT_RAND_S  // rand_s: the system's generator (before any header)
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/common/source.h"
#include "platform/win32/files.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdlib.h>
#include <string>
#include <windows.h>

using namespace files;

namespace {
// Sixteen hexadecimal digits nobody can guess.
std::wstring randomname()
{
    static const wchar_t hex[] = L"0123456789abcdef";
    static uint64_t count = 0;
    std::wstring s;
    for (int k = 0; k < 2; k++) {
        unsigned v = 0;
        if (rand_s(&v) != 0)  // without it: the time and a counter, a collision only the next try
            v = unsigned(uint64_t(nowus()) * 6364136223846793005ull >> 32 ^ ++count ^ GetCurrentProcessId());
        for (int d = 7; d >= 0; d--)
            s += hex[(v >> (4 * d)) & 15];
    }
    return s;
}

// Every one of the n bytes to the file whose handle `to` points at.
bool putall(void* to, const void* buf, int32_t n)
{
    HANDLE h = *static_cast<HANDLE*>(to);
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    for (int32_t done = 0; done < n;) {
        DWORD w = 0;
        if (!WriteFile(h, p + done, DWORD(n - done), &w, nullptr)) {
            errno = errnoof(GetLastError());
            return false;
        }
        done += int32_t(w);
    }
    return true;
}
}  // namespace

int64_t files::nowus()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool files::writeall(HANDLE h, const uint8_t* p, int32_t n) { return pf_writebytes(putall, &h, p, n); }

bool files::writesource(HANDLE h, const pf_source& src, int64_t& total)
{
    return pf_writesource(src, putall, &h, total);
}

bool files::flush(HANDLE h)
{
    if (pf_faults().flushfails()) {
        errno = EIO;
        return false;
    }
    if (FlushFileBuffers(h))
        return true;
    errno = errnoof(GetLastError());
    return false;
}

HANDLE files::maketemp(const spot& s, const wchar_t* infix, std::wstring& made, DWORD access)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        made = s.base + infix + randomname();
        // CREATE_NEW never goes through a link: a name someone made first
        // is passed over for another.
        HANDLE h = CreateFileW(s.in(made).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
            errno = errnoof(e);
            return INVALID_HANDLE_VALUE;
        }
    }
    errno = EEXIST;
    return INVALID_HANDLE_VALUE;
}

bool pf_writeat(int f, int64_t at, const void* buf, int32_t n)
{
    HANDLE h = handleof(f);
    LARGE_INTEGER zero{}, was{};
    if (!SetFilePointerEx(h, zero, &was, FILE_CURRENT))
        return false;
    OVERLAPPED o{};
    o.Offset = DWORD(uint64_t(at));
    o.OffsetHigh = DWORD(uint64_t(at) >> 32);
    DWORD w = 0;
    const bool ok = WriteFile(h, buf, DWORD(n), &w, &o) && w == DWORD(n);
    SetFilePointerEx(h, was, nullptr, FILE_BEGIN);
    return ok;
}

bool pf_syncdata(int f) { return FlushFileBuffers(handleof(f)) != 0; }
