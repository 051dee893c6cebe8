// Rewriting a file in place, where it cannot be replaced: only when the
// disk has room for all of it.
#include "platform/common/faults.h"
#include "platform/win32/files.h"

#include <cstdint>
#include <windows.h>

using namespace files;

namespace {
// Whether n bytes can be written into the open file from its start: the
// disk has room, for the player, for those beyond what the file holds
// already. Checked before a file is written in place, which a write that
// stops part way would leave torn.
bool room(const spot& s, HANDLE h, int64_t n)
{
    FILE_STANDARD_INFO info;
    ULARGE_INTEGER free;
    if (!GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) ||
        !GetDiskFreeSpaceExW((s.folder + L"\\").c_str(), &free, nullptr, nullptr))
        return false;
    const int64_t held = int64_t(info.AllocationSize.QuadPart);
    return held >= n || int64_t(free.QuadPart) >= n - held;
}
}  // namespace

// Nothing is written unless all of it can be; the file is written from its
// start before any excess is cut, so it never becomes shorter than the new
// content.
int files::rewrite(const spot& s, const pf_source& src, const ident& was)
{
    int why;
    HANDLE h = openat(s, GENERIC_WRITE, OPEN_EXISTING, why);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    state st;
    int64_t n = -1, written = -1;
    bool ok = stateof(h, st) && same(s, st, was) && onename(s, st) && (n = pf_sourcesize(src)) >= 0 && room(s, h, n) &&
              writesource(h, src, written) && written == n;
    if (ok && st.size > n) {
        LARGE_INTEGER end;
        end.QuadPart = n;
        ok = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    }
    pf_faults().savepause();
    if (ok)
        ok = flush(h);
    if (!CloseHandle(h))
        ok = false;
    return ok ? 0 : -1;
}
