// Files made afresh: one named on the command line (pf_startfile), one in a
// folder of the data directory such as screenshots/ (pf_createin).
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/win32/files.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <string>
#include <windows.h>

using namespace files;

int pf_startfile(const char* name)
{
    spot s;
    if (!locate(name, s))
        return -1;
    int why;
    HANDLE h = openat(s, GENERIC_WRITE, CREATE_NEW, why);
    if (h == INVALID_HANDLE_VALUE && why == EEXIST) {
        h = openat(s, GENERIC_WRITE, OPEN_EXISTING, why);
        state st;
        // Nothing is emptied that has other names there.
        bool fit = h != INVALID_HANDLE_VALUE && stateof(h, st);
        if (fit && !onename(s, st)) {
            why = EMLINK;
            fit = false;
        }
        if (fit && !SetEndOfFile(h)) {
            why = errnoof(GetLastError());
            fit = false;
        }
        if (h != INVALID_HANDLE_VALUE && !fit) {
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
        }
    }
    closefolder(s);
    if (h == INVALID_HANDLE_VALUE) {
        errno = why;
        return -1;
    }
    return fdof(h);
}

namespace {
// The folder `folder` of the current directory, made where it is missing
// and held open (never a link in a shared folder), as a spot for the name
// `name` in it; false when it cannot be had.
bool subfolder(const char* folder, const char* name, spot& sub)
{
    spot f;
    if (!locate(folder, f))
        return false;
    CreateDirectoryW(f.name().c_str(), nullptr);
    const DWORD how = FILE_FLAG_BACKUP_SEMANTICS | (f.shared ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    sub.dir = CreateFileW(f.name().c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, how, nullptr);
    state st;
    bool fit = sub.dir != INVALID_HANDLE_VALUE && stateof(sub.dir, st);
    if (fit && !direct(f, sub.dir))
        st.attrs |= FILE_ATTRIBUTE_REPARSE_POINT;  // reached through a link: refused as one
    fit = fit && (st.attrs & FILE_ATTRIBUTE_DIRECTORY) && !(st.attrs & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!fit) {
        if (sub.dir != INVALID_HANDLE_VALUE)
            sayonce(f.path, st.attrs & FILE_ATTRIBUTE_REPARSE_POINT ? kindof(st.attrs)
                                                                    : "is not a folder: nothing is written into it");
        closefolder(sub);
        closefolder(f);
        return false;
    }
    sub.folder = f.name();
    sub.path = f.path + "\\" + name;
    sub.base = pf_wide(name);
    sub.shared = !ownfolder(sub.dir);
    if (sub.shared)
        sub.real = finalname(sub.dir);
    closefolder(f);
    return true;
}
}  // namespace

int pf_createin(const char* folder, const char* name)
{
    spot sub;
    if (!subfolder(folder, name, sub))
        return -1;
    int why;
    HANDLE h = openat(sub, GENERIC_WRITE, CREATE_NEW, why, true, FILE_FLAG_OPEN_REPARSE_POINT);
    closefolder(sub);
    if (h == INVALID_HANDLE_VALUE) {
        errno = why;
        return -1;
    }
    return fdof(h);
}

void pf_removein(const char* folder, const char* name)
{
    spot sub;
    if (subfolder(folder, name, sub)) {
        DeleteFileW(sub.name().c_str());
        closefolder(sub);
    }
}
