// What the launcher's files share.
#pragma once

#include "platform/common/settings.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- what the launcher asks of the system (launcher/posix/, launcher/win32/)

// Makes the data directory and those above it that are missing (each one
// made in a folder a group shares is the group's to write as well), after
// root's rule; ends the process with status 1 when it cannot be written
// (data.cpp).
void makedata(const std::string& dir);

// A new scratch directory holding a copy of the files of the data
// directory that a replay reads, each within its bound (regular files
// only, never followed links): where a replay plays, so that it never
// touches a player's scores or journal. Ends the process with status 1,
// leaving nothing, when it cannot be made (data.cpp).
std::string scratchcopy(const std::string& data);

// Removes a scratch copy again, all it holds and the directory (data.cpp).
void dropscratch(const std::string& dir);

// Why the file `path` (--record, --said) cannot be written where it is, or
// "" when it can: its folder a writable directory, the path itself no
// directory, nor a link in a folder other users may write. Nothing is made
// to find out (writable.cpp).
std::string launch_unwritable(const std::string& path);

// Runs the program in place of the launcher, as `name` in its messages,
// with the arguments given: its status is the launcher's (run.cpp).
[[noreturn]] void launch_exec(const std::string& program, const std::string& name,
                              const std::vector<std::string>& args);

// Runs the replay in its scratch copy and waits for it, then removes the
// copy, also after a request to end, unless --keep asks to keep it for the
// player to look at (a replay refused before it starts, status 2, keeps
// none). Ends with the replay's status (run.cpp).
[[noreturn]] void launch_inscratch(const std::string& program, const std::string& name,
                                   const std::vector<std::string>& args, const std::string& scratch);

// Makes the private folder (the outbox's) of the programs run from here
// `dir`, as a replay in a scratch copy keeps its own; false with errno when
// it cannot (run.cpp).
bool launch_privatein(const std::string& dir);

// ---- the scratch copy's files (scratch.cpp) ----------------------------------

// The files of the data directory a replay reads, each copied only as far
// as it is read: the score file's 60200 bytes (the game reads no more of a
// longer one), the journal's last lines within a bound (the drill takes
// the latest answers). Nothing else of the folder is copied, however big.
struct launch_replayfile {
    const char* name;
    int64_t most;  // bytes copied at most
    bool tail;     // the last lines of a longer file (after the first line end in them), else its first bytes
};
extern const launch_replayfile launch_replayfiles[2];

// Tells on standard error that the copy of the file f of `size` bytes in
// the data directory holds only its last lines (kept), or nothing of it:
// no line ends within its bound.
void launch_toldcut(const launch_replayfile& f, const std::string& data, int64_t size, bool kept);

// The value of an environment variable, "" when it is not set.
std::string launch_env(const char* name);

// What zindrako runs (plan.cpp): the program, the name it goes by in its
// messages, its arguments, and the data directory it plays in.
struct launch_plan {
    std::string program;
    std::string name;
    std::vector<std::string> args;
    std::string data;      // made before the program runs; empty: none (stats, which is told --data DIR)
    bool enter = false;    // entered here and told --data . (the game, the replay)
    bool scratch = false;  // the replay plays in a scratch copy of data
    int pace = 1;          // the game's clock, for the line that tells what is played where
};

// The plan of the command line read into `door`, with the programs and the
// font pair in the directories given and the settings read: a program or
// a file it needs missing ends the process (status 1), a script, lesson,
// recording or said file it cannot use refuses the line (status 2), before
// anything is made or said.
launch_plan launch_planned(const std::string& programs, const std::string& fonts, const pf_settings& settings);

// Runs the plan: the data directory made (the replay's scratch copy), what
// is played where told in one line, the directory entered, the program run
// there. Never returns.
[[noreturn]] void launch_run(const launch_plan& p);
