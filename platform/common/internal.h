// Shared between the backends; the game does not see this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Ends the program through the quit procedure the program registered (or
// pf_exit when there is none).
[[noreturn]] void pf_quit(int status);

struct pf_clock;
// The machine's own local date and time, for pf_now, and the hundredths of
// its second when asked for: every reading of the local time goes through
// here.
void pf_localnow(pf_clock* t, uint8_t* hundredths = nullptr);
// The local date of a time in seconds since 1970, as YYYY-MM-DD ("?"
// when it has none), read where pf_localnow reads the local time.
std::string pf_localday(int64_t secs);
// The machine's own local date, for pf_today.
void pf_localtoday(int16_t* year, uint8_t* month, uint8_t* day);
// The clock of a replay or a page given a date: midnight (UTC) of that day,
// `ticks` later, held at the day's last second.
void pf_dayclock(int16_t year, uint8_t month, uint8_t day, int64_t ticks, pf_clock* t);

// The file lock and the journal's append on the file system (posix/lock.cpp,
// posix/append.cpp), as pf_lock, pf_unlock and pf_appendfile describe them:
// what the native backends fill those with (posix/native.cpp), and what the
// browser's wraps in its storage's (web/files.cpp).
int pf_posixlock(const char* name);
void pf_posixunlock(int lock);
int pf_posixappendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend);

// Runs hook(status, text, notice) as the process ends through pf_exit: text
// is what pf_writeln wrote since the hook was set (the last 4 KB of it),
// notice the line that tells of entries waiting in the outbox, or empty.
// The window backend shows start-up failures and that line with it.
void pf_setexithook(void (*hook)(int status, const char* written, const char* notice));

// ---- the palette shown (palette.cpp) ----------------------------------------

// An entry of a palette that differs from the VGA palette: its index and
// its 6-bit red, green and blue.
struct pf_entry {
    uint8_t index;
    uint8_t six[3];
};
// The entries the contrast palette changes.
extern const pf_entry pf_contrastpal[2];

// The palette the player sees, which the backend chooses at start: the VGA
// palette, or with --palette contrast (or the setting) the contrast one.
// The game's own palette indexes never change; only their colours as shown,
// in the window, the page and the screenshots.
void pf_usepalette(bool highcontrast);
// The colour palette index i shows as, 8 bits a channel.
void pf_showncolour(uint8_t i, uint8_t rgb[3]);

// ---- requests to end (quit.cpp; the system's in posix/ or win32/ signals.cpp)

// A request to end the program, as pf_holdquit describes: the window
// closed, the replay's Close, a signal caught.
void pf_askquit();

// Whether a request to end has come (held off or not).
bool pf_quitasked();

// Asked by the key waits before they wait: 0 when no request came; 1 when
// one came and is being held off (the wait then gives Enter). Otherwise a
// request ends the program here, through the quit procedure with status 0.
int pf_quitkey();

// Writes why the program cannot start to standard error, and hands it to
// the exit hook (the window backend's message box) like pf_writeln's lines.
void pf_failln(const char* text);

// Makes the system's requests to end requests of pf_askquit's: SIGTERM,
// SIGINT and SIGHUP, except those the program was started to ignore; on
// Windows the console's Ctrl+C, Ctrl+Break and its closing.
void pf_catchsignals();

// A file that may grow no further (a file size limit) makes its write fail
// like a full disk, rather than end the program with SIGXFSZ: the save keeps
// the old file and the game goes on. Both backends call it at start.
void pf_nofilesizesignal();

// Whether one of those requests came since the last look, for a wait that
// looks now and then; takes them all.
bool pf_signalcame();

// Waits until one of those requests comes (at once before pf_catchsignals).
void pf_waitsignal();

// On POSIX systems: a descriptor that becomes readable when one of those
// signals is caught, for a wait that can watch it (the X server's
// connection's); -1 before pf_catchsignals.
int pf_signalfd();

// ---- files in folders of the data directory (create.cpp, sleep.cpp) ---------

// Sleeps `us` microseconds, a signal or not.
void pf_sleepus(int32_t us);

// Makes the new file `name` in the folder `folder` of the current directory,
// exclusively and never through a link, making the folder first where it is
// missing (in a shared folder `folder` itself must not be a link). A
// descriptor for writing, or -1 with errno EEXIST when the name is taken.
int pf_createin(const char* folder, const char* name);
// Removes what pf_createin made, as a write that failed does.
void pf_removein(const char* folder, const char* name);

// Opens the file `name`, one named on the command line (--record, --said, --plot,
// the shots of --shots), to be written afresh: made exclusively where it is
// missing, else a regular file emptied; in a folder that is not the
// player's own never through a link and never one with other names. A
// descriptor for writing, or -1 with errno.
int pf_startfile(const char* name);

// ---- what every file layer keeps alike (filerules.cpp) ------------------------

// How long a save waits for another copy's lock before it gives up and
// leaves its entry waiting in the outbox: long enough for the saves of a
// whole class saving at once (each takes milliseconds), short enough that
// a copy stopped in the middle of its save (suspended, or hung on a dead
// network folder) freezes this one only briefly, and that a save made as
// the program is asked to end (a logout) is done within a session
// manager's grace before it kills.
extern const int32_t pf_lockwaitus;

// What a save says of a file that was exchanged under it for another file
// or a link (someone who may write the folder renaming them into its
// place), which it leaves as it is.
extern const char* const pf_swapped;

// The name of the lock file of the file `name`, beside it.
std::string pf_lockname(const std::string& name);

// The rule of a cut last line: what ends a file's last line before more is
// appended, given its last byte (LF for an empty file): nothing after a
// line end, LF after a lone CR, else `mend` (CR LF when null), which the
// caller makes such that the cut line can never read as a whole one.
const char* pf_lineend(char last, const char* mend);

// ---- what the shared code asks of the file system ---------------------------
// (the file layer's: platform/posix/ on POSIX systems)

// Reads up to n bytes at `at` of an open file without moving it: how many
// there were, -1 on an error (locate.cpp).
int32_t pf_readat(int f, int64_t at, void* buf, int32_t n);
// The length of an open file, -1 when it cannot be told (locate.cpp).
int64_t pf_filelength(int f);
// Writes all n bytes at `at` of an open file; false when not all of them
// were written (writing.cpp).
bool pf_writeat(int f, int64_t at, const void* buf, int32_t n);
// Flushes an open file's data to the disk; false on an error (writing.cpp).
bool pf_syncdata(int f);

// The folder a path names a file in: all before its last separator, empty
// when there is none (folders.cpp).
std::string pf_folderof(const std::string& path);
// The name `name` in the folder `folder` (folders.cpp).
std::string pf_pathin(const std::string& folder, const char* name);
// What stands at `path`, links followed: 0 nothing (or no folder on the
// way), 1 a regular file, 2 anything else, -1 when it cannot be told, with
// errno (folders.cpp).
int pf_whatstands(const char* path);
// Makes the folder `dir` and those above it where missing; true when it is
// a folder then (folders.cpp).
bool pf_makefolders(const std::string& dir);

// A stream writing the descriptor of a file opened for writing (pf_startfile,
// pf_createin), its bytes as they are given; null when none can be had, the
// descriptor then closed (stream.cpp).
std::FILE* pf_streamof(int fd);

// The outbox's file `path` in the player's private folder `folder`, open
// for reading and writing and locked against the player's other copies
// (each holds it a moment at most): a regular file of the player's with
// no other name. With `make` it is made where missing, private to the
// player, with the folders above it, and brought to `full` bytes where it
// is shorter, whole slots of `slot` bytes of zeros from its last whole
// slot; without, a missing one is left missing. Its size in `size`; -1
// when there is none to be had (boxfile.cpp).
int pf_boxopen(const std::string& folder, const std::string& path, bool make, int32_t slot, int64_t full,
               int64_t& size);

// ---- the outbox (outbox.cpp) ------------------------------------------------

// One line telling how many records wait in the outbox and where, once this
// run has used it and some wait, after one telling of those it could not
// take (pf_outboxunkept); otherwise empty.
std::string pf_outboxline();

// ---- the screen as text (screentext.cpp) -------------------------------------

// One text reported by pf_screentext, in UTF-8, where it was drawn (-1, -1
// for one said only).
struct pf_said {
    std::string text;
    int16_t x, y;
};

// The texts reported since the last call, as pf_screentext describes; the
// key waits call it.
std::vector<pf_said> pf_takesaid();
