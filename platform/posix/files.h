// What the files of the file layer share (locate.cpp, writing.cpp,
// replace.cpp, rewrite.cpp, stale.cpp, append.cpp, lock.cpp, create.cpp);
// nothing outside platform/posix/ includes it.
//
// Every file is reached through its folder, opened first: in a folder that
// is not the player's own (door_ownfolder: a class's shared folder, /tmp,
// another user's folder or one reached through another user's link) the
// name is never followed as a symbolic link and nothing is written into a
// file that has other names, so that nobody who may write the folder can
// turn a save at another file of the player's. In a folder of the player's
// own, a link the player made is followed as it always was.
#pragma once

#include "platform/common/source.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace files {

// ---- where a name is (locate.cpp) -------------------------------------------

// Where a name is: its folder, open, and its last part in it.
struct spot {
    int dir = -1;
    std::string path;  // the name as reached, for messages
    std::string base;
    struct stat dst;      // the folder
    bool shared = false;  // not the player's own (door_ownfolder): hostile ground
};

// Finds the file `name` stands for. In a folder of the player's own a
// symbolic link is followed to the end of its chain, which need not exist
// yet (a link the player made into a folder that fills later), so that a
// link stays a link; in any other folder the name is taken as it is, link
// or not. False when the folder cannot be opened or the chain never ends.
bool locate(const char* name, spot& s);
// Closes the spot's folder.
void closefolder(spot& s);

// What is at the spot: nothing, a regular file (its state in st), or
// anything else, which is refused with one line.
enum class atspot { none, file, refused };
atspot whatisat(const spot& s, struct stat& st);

// Whether a regular file opened at the spot may be written: in a shared
// folder it must have no other name, which could be another user's file.
bool onename(const spot& s, const struct stat& st);

// Opens the name at the spot without following a link or waiting (a FIFO
// or a device cannot hold the program up); only a regular file is kept,
// and made blocking again. `why` tells why not. With `say`, a link, FIFO or
// folder in its place is refused with one line.
int openat_reg(const spot& s, int flags, int& why, bool say = true);

// A file without any write permission is read-only to the program, also
// when it runs with the rights to write it anyway.
bool readonly(const struct stat& st);

// What kind of thing a name is, for the line that refuses it.
const char* kindof(const struct stat& st);

// Says `what` of the file `path` on standard error, once a run for each
// file: a save that meets it again says nothing more.
void sayonce(const std::string& path, const char* what);

// A file the program makes in a folder a group shares (door_shared) is
// readable and writable by that group too, and a folder it makes there
// (screenshots/) usable by the group as well.
void adopt(int fd, const struct stat& d);

// Lets go of the result of a call whose failure changes nothing of what
// follows: rights or an owner given as far as the process may give them.
inline void mayfail(int) {}

// ---- writing (writing.cpp) ----------------------------------------------------

// Writes all n bytes; false on any error (or an injected fault).
bool writeall(int fd, const uint8_t* p, int32_t n);

// Writes all the source's bytes (common/source.h) from where the file
// stands, and tells how many in `total`, as pf_writesource does.
bool writesource(int fd, const pf_source& src, int64_t& total);

// Flushes a written file to the disk; false on any error (or an injected
// fault). Until this succeeds the new bytes may be lost to a crash, so a
// save that has not flushed must not take the old file's place.
bool flush(int fd);

// Makes a new file beside the spot's name, `base` + `infix` + random
// digits, exclusively and never through a link: a name someone made
// first is passed over for another. Gives its name in `made`; -1 with
// errno when no file can be made there.
int maketemp(const spot& s, const char* infix, std::string& made);

// The monotonic clock, in microseconds.
int64_t nowus();

// ---- replacing (replace.cpp, rewrite.cpp) -------------------------------------

// Which file a save expects at its name: the one it read (or, reading
// none, the one there as the save began), or none at all.
struct ident {
    bool none = true;  // and with `any`, whatever comes meanwhile is replaced
    bool any = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Whether the file found is the one expected; otherwise the file was
// exchanged under the save (someone who may write the folder renamed
// another file or a link into its place), which is refused with one line
// (pf_swapped).
bool same(const spot& s, const struct stat& st, const ident& was);

// Rewrites the file in place: where no temporary file can be made beside it
// (a folder the program may not write), or the file cannot be replaced
// (a sticky folder, a file mounted in place), this is the only way to save.
int rewrite(const spot& s, const pf_source& src, const ident& was);

// Removes the temporary files that saves of the spot's name left when they
// were killed (stale.cpp).
void removestale(const spot& s);

}  // namespace files
