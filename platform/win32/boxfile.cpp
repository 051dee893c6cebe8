// The outbox's files as the system holds them: the player's own, opened by
// one copy at a time (no sharing: the lock), made at their full size.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"

#include <string>
#include <windows.h>

using namespace files;

int pf_boxopen(const std::string& folder, const std::string& path, bool make, int32_t, int64_t full, int64_t& size)
{
    if (make)
        pf_makefolders(folder);
    const std::wstring l = longname(path);
    if (l.empty())
        return -1;
    // Another copy of the player's holds it for a moment at most.
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int k = 0; k < 200 && h == INVALID_HANDLE_VALUE; k++) {
        h = CreateFileW(l.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, make ? OPEN_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION)
            return -1;
        if (h == INVALID_HANDLE_VALUE)
            pf_sleepus(10000);
    }
    state st;
    if (h == INVALID_HANDLE_VALUE || !stateof(h, st) ||
        (st.attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || st.links != 1 || !mine(h)) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        return -1;
    }
    // Made at its full size: the system gives the new bytes as zeros.
    if (make && st.size < full) {
        LARGE_INTEGER end;
        end.QuadPart = full;
        if (SetFilePointerEx(h, end, nullptr, FILE_BEGIN))
            SetEndOfFile(h);
        FlushFileBuffers(h);
        stateof(h, st);
    }
    size = st.size;
    return fdof(h);
}
