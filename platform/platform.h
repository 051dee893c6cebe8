// The one door between the game and the machine it runs on.
//
// Everything the game needs of the target system goes through these
// procedures: the display, the keyboard, the tick source, the clock and
// calendar, files in the current directory, memory, standard output and the
// exit status, random numbers and reals. Three backends provide the
// display, keyboard, tick source and clock: an SDL2 window (the game,
// `quorvel`; platform/sdl/), a headless one driven by a key script
// (`quorvel-replay`; platform/headless/) and the browser's page
// (platform/web/). What they share is platform/common/; what the native
// programs take from the system and the page fills with its own (the file
// lock, the journal's append, the login name) is platform/posix/.
#pragma once

#include <cstdint>
#include <string>

// ---- start and end ---------------------------------------------------------

// Called first by main with the command line, which the backend reads with
// the reader every program shares (platform/common/door.cpp): a line it
// does not understand ends the process with status 2. The replay backend
// reads its script here too (status 2 on a bad one).
void pf_init(int argc, char** argv);

// What the command line asked of the game, as the backend read it in
// pf_init: a drill instead of the menu (--drill, --lesson FILE, `zindrako
// drill`), and the lesson file to drill (null without one).
bool pf_drill();
const char* pf_lessonfile();
// The last part of a path, its file's name without the folders before it,
// by the system's separators (a lesson's name, as the journal tells it).
const char* pf_filename(const char* path);
// The day's challenge instead of the menu (--challenge, `zindrako challenge`).
bool pf_challenge();
// The value the command line gives a text option ("--player", "--class"),
// "" when it gives none.
const char* pf_given(const char* option);
// The pace of the answer clock asked for (--untimed, --time xN, else the
// window's setting time =): 1 the game's own clock, 0 no clock, 2 to 10
// the clock that many times slower.
int16_t pf_pace();
// The name the program was started by ("zindrako", "quorvel-replay"), which
// begins each of its messages about the command line.
const char* pf_program();

// Where the font file `name` (QUORFONT.BMP...) is read: in the directory
// --fonts names (where zindrako finds the installed pair), else in the
// current directory.
const char* pf_fontfile(const char* name);

// The procedure that ends the program cleanly (closes the font, stops the
// tick source, restores text mode, exits). The backend calls it with status 0
// when the player closes the window, and the replay backend with status 3
// when its script is used up, from inside the key wait.
void pf_setquit(void (*quit)(int status));

// Ends the process with the given status. Output is flushed first.
[[noreturn]] void pf_exit(int status);

// A request to end the program from outside: the window closed, or SIGTERM,
// SIGINT or SIGHUP. It normally ends the program at once (at the key wait it
// interrupts, or at the next one) through the quit procedure, with status 0.
// While the caller holds requests off with pf_holdquit(1), one that comes is
// kept instead: the key waits give Enter (13) until pf_holdquit(0), which
// then ends the program the same way. The game holds them off while a name
// is typed, so that the score is stored and saved first.
void pf_holdquit(int hold);

// ---- display ---------------------------------------------------------------

// Mode 19: 320x200 with 256 colours and the standard VGA default palette,
// buffer cleared to 0. Mode 3: back to the text console (closes the window).
// Returns 0 on success; otherwise a short text naming the cause.
const char* pf_setmode(uint8_t mode);

// The 64000-byte screen buffer: 320 columns x 200 rows of palette indexes,
// row-major, top row first. It is shown as it stands whenever the program
// waits for a key.
uint8_t* pf_screen();

// The standard VGA default palette, 256 entries of 6-bit red, green, blue.
extern const uint8_t pf_vgapal[256][3];

// The 8-bit intensity that a 6-bit DAC value shows as: its top bits repeated
// below it, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t pf_dac8(uint8_t six) { return uint8_t((six << 2) | (six >> 4)); }

// ---- keyboard --------------------------------------------------------------

// Waits for one key without echo: a character code, or 0 for a key that
// gives no character, whose PC scan code the next call returns. The screen is
// presented before the wait.
uint8_t pf_readkey();

// The control characters of the keys that give one.
enum : uint8_t {
    pf_backspace = 8,
    pf_tab = 9,
    pf_enter = 13,
    pf_esc = 27,
};

// The PC scan codes of the keys that give no character. F2 to F10 follow F1.
enum : uint8_t {
    pf_scan_f1 = 59,
    pf_scan_home = 71,
    pf_scan_up = 72,
    pf_scan_pgup = 73,
    pf_scan_left = 75,
    pf_scan_pad5 = 76,
    pf_scan_right = 77,
    pf_scan_end = 79,
    pf_scan_down = 80,
    pf_scan_pgdn = 81,
    pf_scan_ins = 82,
    pf_scan_del = 83,
};

// ---- tick source -----------------------------------------------------------

// A tick is the PC's timer counting down 65536 of its 1193182 steps a
// second: pf_tickcounts / pf_timerhz s, exactly, for whole-number sums.
constexpr int64_t pf_tickcounts = 65536;
constexpr int64_t pf_timerhz = 1193182;
// The length of a tick in seconds, for times told to people.
constexpr double pf_tickseconds = double(pf_tickcounts) / double(pf_timerhz);
// From pf_tickstart to pf_tickstop `handler` runs once for every tick, on
// the program's own flow: the ticks that fell due are run, back to back,
// before the key wait hands over a key and at pf_tickcatchup, which the
// game calls just before it sets its answer clock (a recording leaves those
// out: the countdown they lower is set afresh). In the replay backend ticks
// pass only where the script says so.
void pf_tickstart(void (*handler)());
void pf_tickstop();
void pf_tickcatchup();

// ---- clock and calendar ----------------------------------------------------

// The time of day in hundredths of a second since midnight.
uint32_t pf_timeofday();

// Today's date: year, month 1-12, day 1-31.
void pf_today(int16_t* year, uint8_t* month, uint8_t* day);

// The local date and time now, to the second, with the offset of local time
// from UTC in minutes (east of Greenwich positive). The replay backend given
// a date runs its clock from midnight of that date (UTC) by the ticks its
// script waits.
struct pf_clock {
    int16_t year;
    uint8_t month, day, hour, minute, second;
    int16_t offset;
};
void pf_now(pf_clock* t);

// ---- code page 437 -----------------------------------------------------------

// The Unicode character of each code page 437 code, all 256 of them (0..31
// and 127 as the glyphs the VGA shows for them).
extern const uint16_t pf_cp437[256];

// The code page 437 code of a Unicode character, or -1 when the code page
// lacks it. Only printable codes are given: 32..126 and 128..255.
int pf_tocp437(uint32_t ch);

// What a typed character becomes in code page 437: its code, or for a
// Latin letter the code page lacks its nearest letters (Ø O, œ oe,
// ł l, ő ö), never nothing; "" for any other character the code
// page lacks. The window's text input and the page's keys type through it.
std::string pf_nearcp437(uint32_t ch);

// The UTF-8 bytes of a Unicode character (up to U+10FFFF; U+FFFD for a
// value beyond it or a surrogate).
std::string pf_utf8(uint32_t ch);

// ---- the screen as text ------------------------------------------------------

// The text drawing of the vga unit reports here each text it draws: one
// line of it in code page 437, x and y the text cursor where it begins (in
// 320x200). The game reports a text that is said but not drawn (the result
// of each answer) with x = y = -1. At each key wait the backend hands on,
// in UTF-8 and in drawing order, the texts reported since the last one, for
// a player who does not see the screen: to the page's live region, to
// speech (--speak), to the replay's --said file. Blanks at either end and
// the block the line input shows as its cursor are left out, and so is a
// text drawn again just where it stands; nothing is handed on when nothing
// new was drawn. Nothing on the screen changes by it.
void pf_screentext(int16_t x, int16_t y, const char* text);

// ---- files in the current directory ----------------------------------------

enum { pf_read = 0, pf_readwrite = 1 };

// Every file is reached through its folder. In a folder that users other
// than its owner may write (writable by its group or everyone, or sticky)
// a name is never followed as a symbolic link and no file with other names
// (hard links) is written, so that nobody who may write the folder can turn
// the program at a file of the player's elsewhere; a link, FIFO or folder
// where a file is to be written is refused with one line on standard error
// naming it. In any other folder a symbolic link is followed to its end.

// Opens an existing regular file; -1 when it cannot be opened in that way.
int pf_open(const char* name, int how);
// Size of an open file in bytes; -1 when it cannot be told.
int32_t pf_filesize(int f);
// Reads up to n bytes; returns how many were read, -1 on an error.
int32_t pf_readblock(int f, void* buf, int32_t n);
// Closes; 0 on success.
int pf_close(int f);

// Replaces the file `name` with the n bytes at buf, so that the file is
// always either the old one or the new one whole: the bytes go to a new
// temporary file of a random name in the same directory, made exclusively,
// which is flushed to the disk and then renamed over `name`. On any failure
// the temporary file is removed and the old file is left as it was. An
// existing file that the program may not write is never replaced. The new
// file keeps the old one's mode, and its owner and group as far as the
// process may set them. Outside a shared folder a symbolic link is
// followed, a dangling one too (its target is made). Where no temporary
// file can be made or renamed (a folder that is read-only to the program,
// holding a file it may write), the file is rewritten in place and flushed,
// and only when the file size limit and the disk's free space allow all n
// bytes: otherwise it is left untouched. Returns 0 when the new content is
// in place.
int pf_replacefile(const char* name, const void* buf, int32_t n);
// The same for a file the caller read under the lock, open as `from`
// (pf_open), or found missing (-1): the name is replaced only while it is
// still that file (or still missing). A file exchanged meanwhile for
// another or a link (someone who may write the folder renaming them) is
// refused with one line and left as it is.
int pf_replaceread(int from, const char* name, const void* buf, int32_t n);

// A file's bytes handed over in pieces, for a file too large to be held
// whole before it is written (the class report's page): the producer hands
// each piece in turn to put(sink, bytes, n) and returns true once all are
// handed over, false to give up, at once when a put returns false (the
// file cannot be written).
using pf_put = bool (*)(void* sink, const void* buf, int32_t n);
using pf_produce = bool (*)(void* ctx, pf_put put, void* sink);
// pf_replacefile with the bytes the producer hands over, written as they
// come: the same temporary file, the same refusals and messages, and a
// producer that gives up leaves the old file as a failed write does. The
// producer may be asked more than once and must hand over the same bytes
// each time: a file rewritten in place is measured first (nothing is
// written unless all of it can be).
int pf_replacemade(const char* name, pf_produce produce, void* ctx);

// Appends the n bytes at buf to the file `name` with one write, so that what
// several programs append at once never interleaves. A file that does not
// exist yet is made holding `head` first (its creation and the head are one
// step: no other program's bytes come before the head); with `head` null a
// missing file stays missing. A file whose last line was cut short (a full
// disk, a crash) has it ended first, in the same write: a lone CR gets its
// LF, anything else `mend` (CR LF when null), so that the new bytes begin a
// line of their own. Never waits and never flushes to the disk; only a
// regular file that the program may write is written. Returns 0 when all
// bytes were written.
int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend = nullptr);

// The exclusive lock that guards the file `name` against the saves of other
// copies of the program, in other processes, pid namespaces or machines (an
// advisory lock on `name`.lock beside it, which every copy honours). Waits
// while another copy holds it, but not without end. Returns a handle for
// pf_unlock, or -1 when no lock can be had: the file is not one the program
// may write, the lock file is not one every copy can use (in a shared
// folder: a regular file of the folder's group that the group may read and
// write), or the lock did not come in time. Nothing is to be written
// without it.
int pf_lock(const char* name);
void pf_unlock(int lock);
// Whether the lock file of `name` is there, as it is once a copy has saved
// the file here: a reader that must make no file (the score viewer) takes
// the lock only then.
bool pf_lockmade(const char* name);

// The outbox: records that could not be written into the file `name` yet
// wait in small files of the player's own beside the default data folder,
// ${XDG_DATA_HOME:-~/.local/share}/zindrako.outbox (records) and
// zindrako.outbox.lines (journal lines), made at their full size ahead of
// need so that a full disk still takes them (root makes nothing in another
// user's folder tree), and told of in one line on standard error (and in
// the window backend's message box) as the program ends. Records are at
// most 64 bytes, kept for the file's full path; at most pf_outboxslots wait
// at once. Those kept for a file whose folder no longer exists are dropped
// a month after they came, and told of.
const int32_t pf_outboxslots = 256;
// Makes the outbox at its full size where it is missing, ahead of any
// record, as a game that may save starts; the other procedures make
// nothing but for a record to keep.
void pf_outboxreserve();
// Keeps the record; 0 when it is on the disk.
int pf_outboxput(const char* name, const void* rec, int32_t n);
// Copies the records of `size` bytes that wait for `name` into recs, at
// most max of them; how many.
int32_t pf_outboxget(const char* name, void* recs, int32_t size, int32_t max);
// Removes one record equal to this one that waits for `name`.
void pf_outboxdrop(const char* name, const void* rec, int32_t n);
// How many records the caller still holds that the outbox could not take
// (no private folder, the outbox full): told of as lost if the program ends
// with them.
void pf_outboxunkept(int32_t n);
// A line (at most 555 bytes) that could not be appended to the file `name`
// waits to be appended later: in the outbox (at most 512 lines), or where
// that cannot take it in memory until the program ends, then told lost.
void pf_linewait(const char* name, const void* line, int32_t n);
// Appends the lines that wait for `name`, in the order they came, as
// pf_appendfile does, each exactly once: one that an earlier try may have
// appended (a try reported failed, a program killed) is looked for in the
// file first. 0 when none waits any more.
int pf_linessend(const char* name, const char* head, const char* mend = nullptr);

// The full path of the file `name` of the current directory, for messages.
// The text lasts until the next call.
const char* pf_fullpath(const char* name);

// ---- who plays -------------------------------------------------------------

// The login name of the user running the program; "" when none is known.
const char* pf_loginname();

// The value of a setting the window backend reads from its settings file
// ("player", "class"); "" when it is not given (always, in the replay).
const char* pf_setting(const char* key);

// ---- memory ----------------------------------------------------------------

// The largest block that can be allocated now.
int32_t pf_maxavail();
void* pf_getmem(int32_t n);
void pf_freemem(void* p);

// ---- standard output -------------------------------------------------------

// Writes the text and a line end to standard output.
void pf_writeln(const char* text);
// The same to standard error, for faults of the command line.
void pf_errorln(const char* text);

// ---- random numbers --------------------------------------------------------

// One generator for the whole run: PCG32 (XSH RR, 64-bit state), seeded once.
// pf_random(n) maps to 0..n-1 without bias by rejection. The same seed gives
// the same numbers on every machine.
void pf_randomize(uint32_t seed);
uint32_t pf_random(uint32_t n);

// ---- whole numbers ---------------------------------------------------------

// The one reader of whole numbers written in decimal, for every file and
// command line the programs read: the whole text is an optional minus sign
// and one or more digits (leading zeros allowed), nothing else: no plus
// sign, no spaces, no point. True with *out set when the value lies within
// lo..hi; false, with *out left alone, for any other text, a value outside
// the range and one too big for 64 bits among them.
bool pf_wholenumber(const std::string& text, int64_t lo, int64_t hi, int64_t* out);

// ---- reals -----------------------------------------------------------------

// Writes r in fixed-point notation rounded to `decimals` decimals,
// right-aligned in a field of `width` characters (longer when it needs more),
// into out (at least 64 bytes), zero-terminated.
void pf_realtotext(double r, int width, int decimals, char* out);

// The value of a decimal text made of an optional minus sign, digits and at
// most one point, correctly rounded to the nearest real. The caller checks
// the form; an empty integer or fraction part counts 0.
double pf_texttoreal(const char* text);
