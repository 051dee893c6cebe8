// What the launcher's files share.
#pragma once

#include "platform/common/settings.h"

#include <string>
#include <vector>

// Makes the data directory and those above it that are missing (each one
// made in a folder a group shares is the group's to write as well), after
// root's rule; ends the process with status 1 when it cannot be written.
void makedata(const std::string& dir);

// A new scratch directory holding a copy of the files of the data
// directory that a replay reads, each within its bound (regular files
// only, never followed links): where a replay plays, so that it never
// touches a player's scores or journal. Ends the process with status 1,
// leaving nothing, when it cannot be made.
std::string scratchcopy(const std::string& data);

// Removes a scratch copy again, all it holds and the directory.
void dropscratch(const std::string& dir);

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
