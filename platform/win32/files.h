// What the files of the Windows file layer share; nothing outside
// platform/win32/ includes it.
//
// Names come as UTF-8 and go to the system as UTF-16 in their long form
// (\\?\C:\..., \\?\UNC\server\share\...), from drive letters, UNC names and
// either separator. Every file is reached through its folder, held open
// while the file is (so that the folder cannot be renamed or replaced
// under a save): in a folder that is not the player's own (ownfolder: one
// that users other than its owner may write, by its ACL) the name is never
// followed through a reparse point (a symbolic link, a junction) and
// nothing is written into a file that has other names. In a folder of the
// player's own, a link the player made is followed. Files are opened
// sharing read, write and delete, so that a save's rename over a file
// another copy has open goes through; descriptors are the C runtime's,
// binary, owning the handle.
#pragma once

#include "platform/common/source.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace files {

// ---- names (names.cpp; UTF-8 and UTF-16 in wide.h) ----------------------------

// The full name of `name` (from the current directory unless absolute),
// either separator taken, in the long form every call is given; empty
// when it has none.
std::wstring longname(const std::string& name);

// The full name as a player reads it: without the \\?\ prefix.
std::string shown(const std::wstring& longform);

// The errno of a system error, for the callers that tell errno.
int errnoof(DWORD error);

// ---- where a name is (locate.cpp) -------------------------------------------

// Where a name is: its folder, held open, and its last part in it.
struct spot {
    HANDLE dir = INVALID_HANDLE_VALUE;
    std::wstring folder;  // long form, without a separator at its end
    std::string path;     // the name as given, for messages
    std::wstring base;
    bool shared = false;  // not the player's own: hostile ground
    std::wstring real;    // the folder's final name, as the system resolved it (shared folders)
    std::wstring name() const { return folder + L"\\" + base; }
    std::wstring in(const std::wstring& other) const { return folder + L"\\" + other; }
};

// What a handle shows of its file.
struct state {
    DWORD attrs = 0, links = 0, volume = 0;
    uint64_t index = 0;  // the file's number on its volume
    int64_t size = 0;
    uint64_t written = 0;  // when it was last written, in 100 ns since 1601
};
bool stateof(HANDLE h, state& st);

// Finds the folder of `name` and opens it; false when it cannot be opened.
bool locate(const char* name, spot& s);
void closefolder(spot& s);

// What is at the spot: nothing, a regular file (its state in st), or
// anything else (a folder; in a shared folder, a reparse point), which is
// refused with one line.
enum class atspot { none, file, refused };
atspot whatisat(const spot& s, state& st);

// Whether the file open as `h` at the spot is the spot's own name in its
// folder, reached through no link: its final name, as the system resolved
// it, is the folder's final name and the spot's name. A link that shows no
// reparse point (a host's symbolic link under wine) is caught so.
bool direct(const spot& s, HANDLE h);
// The final name of what the handle is open on; empty when not known.
std::wstring finalname(HANDLE h);

// Whether a regular file at the spot may be written: in a shared folder it
// must have no other name, which could be another user's file.
bool onename(const spot& s, const state& st);

// Opens the name at the spot with `access` and `disposition` (CreateFileW's),
// sharing read, write and delete, never through a reparse point in a
// shared folder; only a regular file on a disk is kept. `why` is the errno
// of a failure. With `say`, a link or folder in its place is refused with
// one line. INVALID_HANDLE_VALUE when not.
HANDLE openat(const spot& s, DWORD access, DWORD disposition, int& why, bool say = true, DWORD flags = 0);

// The C runtime's descriptor owning the handle (-1, the handle closed,
// when none can be had), and the handle of a descriptor.
int fdof(HANDLE h);
HANDLE handleof(int fd);

// A file marked read-only is read-only to the program.
bool readonly(const state& st);

// What kind of thing the attributes are of, for the line that refuses it.
const char* kindof(DWORD attrs);

// Says `what` of the file `path` on standard error, once a run for each file.
void sayonce(const std::string& path, const char* what);

// ---- the player's own folder (ownfolder.cpp) ----------------------------------

// Whether the folder open as `dir` is the player's own: owned by the
// process's user (or the owner its token gives new files), and writable by
// nobody else by its ACL (the system and the administrators aside, as root
// is on POSIX systems).
bool ownfolder(HANDLE dir);
// Whether the file open as `h` belongs to the process's user.
bool mine(HANDLE h);

// ---- the lock (lock.cpp) --------------------------------------------------------

// The byte every lock takes (the lock file's, and the journal's for an
// append): far past any file's end, so that a lock holds up nobody's
// reading (Windows' locks are mandatory).
void lockbyte(OVERLAPPED& o);

// ---- writing (writing.cpp) ----------------------------------------------------

bool writeall(HANDLE h, const uint8_t* p, int32_t n);

// Writes all the source's bytes (common/source.h) from where the file
// stands, and tells how many in `total`, as pf_writesource does.
bool writesource(HANDLE h, const pf_source& src, int64_t& total);

// FlushFileBuffers; false on an error (or an injected fault).
bool flush(HANDLE h);

// Makes a new file beside the spot's name, `base` + `infix` + sixteen random
// hexadecimal digits, with CREATE_NEW; its name in `made`.
// INVALID_HANDLE_VALUE with errno when none can be made.
HANDLE maketemp(const spot& s, const wchar_t* infix, std::wstring& made, DWORD access = GENERIC_WRITE);

// The monotonic clock, in microseconds.
int64_t nowus();

// ---- replacing (replace.cpp, rewrite.cpp, stale.cpp) ----------------------------

// Which file a save expects at its name (as on POSIX systems, by its
// volume and number).
struct ident {
    bool none = true;
    bool any = false;
    DWORD volume = 0;
    uint64_t index = 0;
};
bool same(const spot& s, const state& st, const ident& was);

// Rewrites the file in place, where it cannot be replaced, only when the
// disk has room for all of it.
int rewrite(const spot& s, const pf_source& src, const ident& was);

// Removes the temporary files that killed saves of the spot's name left.
void removestale(const spot& s);

}  // namespace files
