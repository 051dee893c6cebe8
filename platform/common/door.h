// The front door: the command line of every program (zindrako, quorvel,
// quorvel-replay, quorvel-stats), read by one table of options, and the
// rules of the directory a program plays in: where zindrako finds it, what
// is made in a folder a group shares, and where root may not play. The
// backends, quorvel-stats and zindrako share it; the game learns what it
// needs through platform/platform.h.
#pragma once

#include <cstdint>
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
    std::string shots;                  // --shots DIR, absolute
    std::string said;                   // --said FILE, absolute
    std::string script;                 // SCRIPT, absolute; empty: standard input
    bool last = false;                  // --last
    std::string plot;                   // --plot FILE.png, absolute
    std::string csv;                    // --csv tables|journal
    bool all = false;                   // --all
    bool ascsv = false;                 // class --csv
    std::string html;                   // class --html FILE, absolute
    bool keep = false;                  // zindrako replay --keep: the scratch copy kept at the end
    std::vector<std::string> journals;  // class --journal FILE..., absolute
    int32_t port = 8080;                // serve --port N
    std::string bind;                   // serve --bind ADDR; empty: every address of the machine
    std::string cert, key;              // serve --cert FILE --key FILE, absolute
    std::string site;                   // serve --site DIR, absolute: the browser build
    int16_t pace = -1;                  // --untimed 0, --time xN N; -1 neither
    std::string palette;                // --palette standard|contrast, empty when not given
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

// Reads the command line of the program into `door`. --help and --version
// answer on standard output and end the process with status 0; a command
// line that is not understood ends it with one line saying what is wanted,
// the usage, and status 2.
void door_read(uint8_t program, int argc, char** argv);

// Ends the process: the program's name and why on standard error, then the
// usage and status 2 (door_refuse), or status 1 (door_fail).
[[noreturn]] void door_refuse(const std::string& why);
[[noreturn]] void door_fail(const std::string& why);

// The path taken from the current directory when it is relative.
std::string door_absolute(const std::string& path);

// The player's private data folder: $XDG_DATA_HOME when it is absolute
// (a relative one is ignored), else ~/.local/share; empty when the
// environment names neither.
std::string door_privatefolder();

// A folder a group shares: setgid and writable by its group. What a program
// makes there is made readable and writable by the group as well.
bool door_shared(unsigned mode);

// Whether the folder whose state is `d` is the player's own: the process
// user's, reached by no link of another user's (`foreign`), and writable
// by nobody else (not by its group or everyone, not sticky). Every other
// folder is hostile ground, where no link is followed (files.cpp).
struct stat;
bool door_ownfolder(const struct stat& d, bool foreign);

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
