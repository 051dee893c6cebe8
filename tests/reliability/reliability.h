// Helpers of the reliability tests: quorvel-replay run as a child process
// that can be prepared (limits, rights, planted files), timed out or
// killed; the checks every score file must pass; and key scripts of games
// whose answers are all right, so that every game enters a score.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

const int hsize = 60200;

// Starts bin/quorvel-replay in `dir` with `args` and the script file
// `script`; its standard output and error go to `out` (nothing kept when
// empty). `prepare` runs in the child just before the program starts.
pid_t startreplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
                  const std::string& out = "", const std::function<void()>& prepare = {});

// Waits for the child: its exit status, 128 + the signal that ended it, or
// -1 when it had not ended after `timeoutms` (it is then killed).
int waitreplay(pid_t pid, int timeoutms);

// Runs the script to its end (at most `timeoutms`) and returns the status
// and output.
struct childresult {
    int status;
    std::string out;
};
childresult runreplay(const std::string& dir, const std::string& script, const std::vector<std::string>& args = {},
                      const std::function<void()>& prepare = {}, int timeoutms = 60000);

// "" when `bytes` is a score file the game may have written: 60200 bytes,
// and in every table the filled entries (name byte 0 not 0) ordered by
// score, highest first. Otherwise what is wrong.
std::string checkscores(const std::vector<uint8_t>& bytes);

// How many entries of table `table` are filled.
int filled(const std::vector<uint8_t>& bytes, int table);

// A script of `games` easy games played from the start of a replay with
// --seed `seed`, every answer right, each typed after `waits(g, p)` ticks
// (game g, problem p), each game named "player <g>" and the viewer left;
// then the menu is left with Esc. With `shot`, a screenshot of every
// viewer the games open, named viewer<g>.
std::string rightgames(uint32_t seed, int games, const std::function<int(int, int)>& waits, bool shot = false);

// "" when `out` is the one line that tells of n entries waiting in the
// outbox for the score file `file`, with `before` said first; else what
// was said.
std::string waitline(const std::string& out, int n, const std::string& file, const std::string& before = "");

// `out` with each outbox's folder left out of its name: "... in OUTBOX to
// be saved in ...", "... in OUTBOX.lines to be written to ...".
std::string boxed(const std::string& out);

// The line (boxed) that tells of n journal lines waiting for `file`.
std::string linesline(int n, const std::string& file);

// The line (boxed) that tells of n entries waiting for the score file `file`.
std::string entriesline(int n, const std::string& file);
