// Helpers of the tests: scratch directories, running quorvel-replay, reading
// its screenshots and comparing them with the golden ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A new empty directory under the system's temporary directory.
std::string scratchdir();

// A scratch directory holding a copy of the font pair from the build.
std::string gamedir();

void writefile(const std::string& path, const std::vector<uint8_t>& bytes);
void writefile(const std::string& path, const std::string& text);
std::vector<uint8_t> readfile(const std::string& path);
bool exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> names(const std::string& dir);

// The private data folder (XDG_DATA_HOME) that the programs the tests run
// are given: a new empty one for each run, so that no run sees what
// another left in its outbox; or, once set with keepprivate, that one for
// every run until keepprivate("").
std::string privatehome();
void keepprivate(const std::string& dir);

// (POSIX systems only) A child process that holds an exclusive flock on `path` (made when
// missing) until release(); `become` runs in it first and may refuse
// (false). Its pid once it holds the lock, else -1.
pid_t holdlock(const std::string& path, const std::function<bool()>& become = {});
void release(pid_t holder);

struct runresult {
    int status;       // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs bin/quorvel-replay in dir with the script on standard input.
runresult replay(const std::string& dir, const std::string& script, const std::vector<std::string>& args = {});

// Runs the program bin/PROGRAM in dir with `input` on standard input; one
// that has not ended after `seconds` is killed (status 128 + SIGKILL).
runresult runbin(const std::string& dir, const std::string& program, const std::string& input,
                 const std::vector<std::string>& args = {}, int seconds = 300);

struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // palette indexes, row-major
    std::vector<uint8_t> palette;  // 3 bytes an entry
};

// The state start-up leaves the screen in: the game's font pair from the
// current directory in slot 0, mode 19, the four font colours. False when
// the font does not load.
bool usegamefont();

// Reads an 8-bit palette PNG; empty picture if it cannot.
picture readpng(const std::string& path);

// Compares a screenshot with tests/golden/NAME.png by palette index. With
// QUORVEL_UPDATE_GOLDEN=1 in the environment it writes the golden file
// instead. Returns an empty string when they agree, else what differs; a
// picture that differs is written beside the golden one as NAME.actual.png,
// which the message names (and which a later match removes).
std::string golden(const std::string& name, const picture& shot);
// The same with the golden pictures in dir.
std::string goldenin(const std::string& dir, const std::string& name, const picture& shot);

// The rows and columns that hold anything but palette index 0.
struct extent {
    int top = 200, bottom = -1, left = 320;
};
extent inked(const picture& p);

// True for one of the greys the game's font is drawn in.
bool isgrey(uint8_t c);

// True when every pixel is 0 or one of the font's greys.
bool greysonly(const picture& p);

// The palette index at (x, y).
inline uint8_t at(const picture& p, int x, int y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; }
