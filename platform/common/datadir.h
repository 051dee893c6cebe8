// The rules of the directory a program plays in (posix/datadir.cpp): where a
// player's own data lies, what is made in a folder a group shares, which
// folders are the player's own, where root may not play, and the move into
// the directory --data names.
#pragma once

#include <string>

// The player's private data folder: $XDG_DATA_HOME when it is absolute
// (a relative one is ignored), else ~/.local/share; empty when the
// environment names neither.
std::string door_privatefolder();

// The data directory a player plays in unless told another: zindrako in
// the private folder; empty when there is none.
std::string door_datafolder();

// A folder a group shares: setgid and writable by its group. What a program
// makes there is made readable and writable by the group as well.
bool door_shared(unsigned mode);

// Whether the folder whose state is `d` is the player's own: the process
// user's, reached by no link of another user's (`foreign`), and writable
// by nobody else (not by its group or everyone, not sticky). Every other
// folder is hostile ground, where no link is followed (posix/locate.cpp).
struct stat;
bool door_ownfolder(const struct stat& d, bool foreign);

// door_ownfolder's rule for the folder open as `dir` (door_openfolder's),
// on any system: on Windows, the folder's ACL in place of its owner and mode.
bool door_ownfolderat(int dir, bool foreign);

// Opens the folder `path` (absolute, or from the current directory) part
// by part, never by a second lookup of the path: each link on the way is
// followed to its target, and `foreign` tells whether one of them belongs
// to another user (root's links are the system's), or the current
// directory was entered so. -1 with errno when it cannot be opened.
int door_openfolder(const std::string& path, bool& foreign);

// Enters the folder `dir` once, by a descriptor, as the directory a program
// plays in: opened by door_openfolder, held to root's rule by its owner, and
// made the current directory, its foreign route remembered for what is
// opened from there and told to the program run from there. 0; 1 when
// root's rule refuses it; -1 when it cannot be entered; `why` says why.
int door_enterfolder(const std::string& dir, std::string& why);

// Root never plays in a directory that belongs to another user: what it
// made there would be root's, and that user could not replace it. The
// nearest directory that exists tells whose it is (by its owner, not its
// group). Empty when the process may play in dir; else why not.
std::string door_rootrefusal(const std::string& dir);

// The game programs' start: into the directory --data names, when given,
// after the root rule for the directory played in (status 1 when refused
// or when the directory cannot be used). `--data .`, as zindrako gives it
// once it has entered the data directory itself, looks nothing up again.
void door_enter();
