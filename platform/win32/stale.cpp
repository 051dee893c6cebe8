// The sweep of temporary files that saves killed before their rename left
// behind.
#include "platform/win32/files.h"

#include <cwchar>
#include <string>
#include <windows.h>

using namespace files;

namespace {
// A temporary file this much older than now that nobody holds open was
// left by a save that was killed.
const uint64_t stale100ns = 10ull * 10000000ull;

// The end of a temporary name as a save makes it: sixteen lower-case
// hexadecimal digits; or, as earlier versions made it, digits, a dash,
// digits (a folder shared with another system's copies has those too).
bool tempsuffix(const wchar_t* s)
{
    const wchar_t* p = s;
    while ((*p >= L'0' && *p <= L'9') || (*p >= L'a' && *p <= L'f'))
        p++;
    if (p - s == 16 && *p == 0)
        return true;
    p = s;
    while (*p >= L'0' && *p <= L'9')
        p++;
    if (p == s || *p != L'-')
        return false;
    const wchar_t* q = ++p;
    while (*p >= L'0' && *p <= L'9')
        p++;
    return p != q && *p == 0;
}
}  // namespace

// A save holds its temporary file open, sharing no deletion, from making
// it until its rename: one that can be opened for deletion by nobody else
// sharing it, and older than that moment, has no writer any more, wherever
// the writer ran. Such files of the same target are removed once a save
// of ours has succeeded; any other is left alone.
void files::removestale(const spot& s)
{
    const std::wstring prefix = s.base + L".tmp";
    WIN32_FIND_DATAW e;
    HANDLE find = FindFirstFileW(s.in(prefix + L"*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowft;
    GetSystemTimeAsFileTime(&nowft);
    const uint64_t now = uint64_t(nowft.dwHighDateTime) << 32 | nowft.dwLowDateTime;
    do {
        const wchar_t* n = e.cFileName;
        if (std::wcsncmp(n, prefix.c_str(), prefix.size()) != 0 || !tempsuffix(n + prefix.size()))
            continue;
        HANDLE h = CreateFileW(s.in(n).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        state st;
        FILE_DISPOSITION_INFO gone{TRUE};
        if (stateof(h, st) && !(st.attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            now - st.written >= stale100ns)
            SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
        CloseHandle(h);
    } while (FindNextFileW(find, &e));
    FindClose(find);
}
