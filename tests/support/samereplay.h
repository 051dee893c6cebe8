// Another build's replay against the native one (the browser's under node,
// Windows' under wine): the same scripts give the same screenshots, score
// file, journal, output and status, byte for byte.
#pragma once

#include "tests/support/support.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Runs the other build's replay in dir with the script on standard input.
using replayer =
    std::function<runresult(const std::string& dir, const std::string& script, const std::vector<std::string>& args)>;

// Runs `command` (a shell command line, the arguments quoted) in dir with
// the script on standard input.
runresult shellreplay(const std::string& dir, const std::string& command, const std::string& script,
                      const std::vector<std::string>& args);

// Whole games of all six modes with screenshots all along, hexadecimal
// twice, the drill on their journal, and today's challenge.
void samewholegames(const replayer& other);
// The menu, instructions, tables and viewer, a script used up, an unknown
// token, a short score file, a lesson, a bad option and a bad lesson.
void samescreensandrefusals(const replayer& other);
