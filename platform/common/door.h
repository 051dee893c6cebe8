// The front door: the command line of every program (zindrako, quorvel,
// quorvel-replay, quorvel-stats, quorvel-serve), read by one table of
// options and, for the stats program, its own (stats/options.h). The
// backends, the other programs and zindrako share it; the game learns
// what it needs through platform/platform.h. The rules of the directory a
// program plays in are datadir.h's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// The programs that read a command line.
enum : uint8_t { door_zindrako, door_quorvel, door_replay, door_stats, door_serve };

// What a command line runs: the game's menu, a drill, the day's challenge,
// the replay, a player's figures, the class report. zindrako runs any of
// them (its commands drill, challenge, replay, stats, class); quorvel the
// first three (--drill, --challenge), quorvel-replay a replay (of a drill
// or a challenge too), quorvel-stats the figures and (class) the report,
// quorvel-serve the class on the network (zindrako serve).
enum : unsigned {
    door_play = 1,
    door_drill = 2,
    door_challenge = 4,
    door_replaying = 8,
    door_figures = 16,
    door_classreport = 32,
    door_serving = 64
};

struct door_line {
    std::string name;  // the program's name in its messages: the last part of argv[0]
    uint8_t program = door_quorvel;
    unsigned command = door_play;
    bool drill = false;      // --drill or --lesson: a drill, also in a replay
    bool challenge = false;  // --challenge: the day's challenge, also in a replay
    std::string player;      // --player NAME
    std::string classword;   // --class WORD
    std::string data;        // --data DIR, absolute; empty: not given
    std::string dataas;      // --data DIR as typed
    std::string fonts;       // --fonts DIR, absolute; empty: the current directory
    int fullscreen = -1;     // 1 --fullscreen, 0 --window, -1 neither
    std::string scaling;     // --scaling MODE, empty when not given
    std::string record;      // --record FILE, absolute
    bool speak = false;      // --speak
    std::string lesson;      // --lesson FILE, absolute
    std::string lessonas;    // --lesson FILE as typed
    bool seeded = false;     // --seed N
    uint32_t seed = 1;       //
    bool dated = false;      // --date YYYY-MM-DD
    int16_t year = 0;        //
    uint8_t month = 1, day = 1;
    std::string shots;      // --shots DIR, absolute
    std::string said;       // --said FILE, absolute
    std::string script;     // SCRIPT, absolute; empty: standard input
    bool keep = false;      // zindrako replay --keep: the scratch copy kept at the end
    int32_t port = 8080;    // serve --port N
    std::string bind;       // serve --bind ADDR; empty: every address of the machine
    std::string cert, key;  // serve --cert FILE --key FILE, absolute
    std::string site;       // serve --site DIR, absolute: the browser build
    int16_t pace = -1;      // --untimed 0, --time xN N; -1 neither
    std::string palette;    // --palette standard|contrast, empty when not given
    // The options read but --data, --fonts and --keep, each value after its name
    // and every path absolute: what zindrako hands the program it runs.
    std::vector<std::string> passed;
};

// The pace of the answer clock a value names: "untimed" 0, "x1" to "x10"
// 1 to 10 (x1 is the game's own clock); -1 for any other text. The one
// reader of --time, --untimed's value and the setting time =.
int16_t door_pace(const std::string& value);

// The value of --seed, 0 to 4294967295, and of --date, YYYY-MM-DD: false
// for another text, which leaves the values as they were. The one reader
// of each, for the replay's command line and the page's.
bool door_seed(const std::string& value, uint32_t* seed);
bool door_date(const std::string& value, int16_t* year, uint8_t* month, uint8_t* day);

// The command line read, by door_read.
extern door_line door;

// What an option wants after its name (a flag: nothing).
enum class door_kind : uint8_t { flag, text, path, whole, date, choice, portnumber, clock };

// What an option does beside storing its value and turning on its flag:
// with the value as typed and as kept (a path made absolute).
using door_doing = void (*)(const std::string& typed, const std::string& kept);

// One option: a row of door's table, or of a program's own (door_own).
struct door_option {
    const char* name;
    const char* value;  // what the usage shows; for a choice, the values, '|' between
    door_kind how;
    unsigned commands;  // those that take it
    const char* help;
    std::string* to = nullptr;   // where its value goes
    bool* on = nullptr;          // what it turns on
    door_doing also = nullptr;   // what else it does
    unsigned asks = 0;           // the command it asks for, which its synopsis leaves it out of
    unsigned marks = 0;          // door.cpp's: not handed on, zindrako's alone
    void (*answer)() = nullptr;  // answers on standard output and ends the program (--help, --version)
};

// The options of a program's own commands, read by the same steps as
// door's and shown among them: the stats program's (stats/options.h),
// which zindrako reads too. Its rows stand where its commands do, before
// the first of door's rows that only later commands take.
struct door_own {
    std::span<const door_option> rows;
    void (*begin)();  // its values made afresh, with door's
    // An argument that is no option, taken (true) or left to door, which
    // refuses it unless it is a replay's script.
    bool (*loose)(const std::string& argument);
    // The options that go together only one way, checked before door's.
    void (*check)();
};

// The folder of the running program's own file ("." when it cannot be told).
std::string door_selffolder();

// Reads the command line of the program into `door`. --help and --version
// answer on standard output and end the process with status 0; a command
// line that is not understood ends it with one line saying what is wanted,
// the usage, and status 2.
void door_read(uint8_t program, int argc, char** argv, const door_own* own = nullptr);

// door_read's steps, in order:
// `door` made afresh for the program, named by argv0 (null: its own name),
// with the program's own options when it has any;
void door_begin(uint8_t program, const char* argv0, const door_own* own = nullptr);
// the command word of zindrako and quorvel-stats (the first argument that
// is no option nor an option's value) into door.command: where it stands,
// 0 for none;
int door_commandword(int argc, char** argv);
// each other argument i: an option and its value (the next argument when
// it is not given after '='), or a script or what the program's own take
// (one more journal); returns the last argument it used;
int door_argument(int argc, char** argv, int i);
// the options that go together only one way, and each option held to the
// commands that take it.
void door_check();

// Ends the process: the program's name and why on standard error, then the
// usage and status 2 (door_refuse), or status 1 (door_fail).
[[noreturn]] void door_refuse(const std::string& why);
[[noreturn]] void door_fail(const std::string& why);

// ---- the system's rules of paths and command lines (posix/ or win32/ paths.cpp)

// The path taken from the current directory when it is relative (on
// Windows one without a drive letter and a separator after it, nor a UNC
// name: either separator).
std::string door_absolute(const std::string& path);
// Whether the path is absolute, by that rule.
bool door_rooted(const std::string& path);
// The name `name` in the folder `dir`, joined by the system's separator:
// on POSIX systems '/', on Windows the one the folder's path uses already
// (its last one; '\\' when it has none), and none added after one it ends in.
std::string door_joined(const std::string& dir, const std::string& name);

// The player's home folder, from which the settings' data = is taken when
// relative: HOME (on Windows USERPROFILE); empty when it is not set.
std::string door_home();

// A program's name in its messages from the path it was started by: its
// last part (on Windows after either separator, without .exe).
std::string door_nameof(const char* argv0);

// The command line as the system gives it, for door_read: on Windows the
// process's own arguments in UTF-8 from its wide command line (other
// arguments are left as they are), and standard input, output and error
// made binary, so that lines end in LF alone as they do elsewhere.
void door_native(int& argc, char**& argv);

// ---- what a program may do with a path (posix/ or win32/ usable.cpp) -------

// Whether something is at `path` (links followed), whether it may be read,
// whether it may be run: false with errno set when not.
bool door_there(const std::string& path);
bool door_canread(const std::string& path);
bool door_canrun(const std::string& path);

// Why `path` cannot be read as a regular file ("" when it can): the
// system's reason, "it is a directory" or "it is not a regular file";
// `missing` tells whether nothing is there at all. Nothing is waited for:
// a FIFO is not opened for long.
std::string door_unreadable(const std::string& path, bool* missing = nullptr);

// Why the folder `dir` cannot be written in ("" when it can): the system's
// reason, or "not a directory".
std::string door_unwritable(const std::string& dir);

// The file at `path` open for reading, as a stream; null with errno when
// it cannot be opened.
std::FILE* door_readstream(const std::string& path);

// The size of the file at `path`, -1 when it cannot be told.
int64_t door_sizeof(const std::string& path);

// The file of the program `name` in the folder `dir` (on Windows with .exe).
std::string door_programfile(const std::string& dir, const char* name);
