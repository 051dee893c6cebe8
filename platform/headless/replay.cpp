// The headless backend of quorvel-replay: no window, keys from a script,
// ticks only where the script waits, screenshots as PNG files.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/shot.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
uint8_t screen[64000];
uint8_t mode = 3;

std::vector<step> steps;
size_t next = 0;
int pending = -1;   // second code of an extended key
std::string cycle;  // keys given in turn once the script is used up (tests)
size_t cycleat = 0;

void (*ticker)() = nullptr;

uint32_t seed = 1;
bool havedate = false;
int16_t dyear = 0;
uint8_t dmonth = 1, dday = 1;
int64_t waited = 0;  // ticks the script has waited so far
std::string shotdir = ".";
FILE* saidfile = nullptr;  // --said: the texts handed on at each key wait

// Writes the texts reported since the last key wait, one a line.
void writesaid()
{
    const std::vector<pf_said> said = pf_takesaid();
    if (!saidfile || said.empty())
        return;
    for (const pf_said& s : said)
        std::fprintf(saidfile, "%s\n", s.text.c_str());
    std::fflush(saidfile);
}

// Replaces the rest of the script. Returns 0, or the line of the first
// unknown token, which it names on standard error when `say` is set.
int loadscript(const std::string& text, bool say)
{
    std::vector<step> parsed;
    std::string bad;
    int line = 0;
    if (!parsescript(text, parsed, bad, line)) {
        if (say)
            std::fprintf(stderr, "replay: unknown token '%s' on line %d\n", bad.c_str(), line);
        return line;
    }
    steps = std::move(parsed);
    next = 0;
    pending = -1;
    return 0;
}
}  // namespace

void pf_init(int argc, char** argv)
{
    door_read(door_replay, argc, argv);
    pf_usepalette(door.palette == "contrast");
    seed = door.seed;
    havedate = door.dated;
    dyear = door.year;
    dmonth = door.month;
    dday = door.day;
    if (!door.shots.empty()) {
        const std::string why = door_unwritable(door.shots);
        if (!why.empty())
            door_fail("cannot write screenshots to " + door.shots + ": " + why);
        shotdir = door.shots;
    }
    if (!door.said.empty()) {
        const int fd = pf_startfile(door.said.c_str());
        if (fd < 0 || !(saidfile = pf_streamof(fd)))
            door_fail("cannot write " + door.said + ": " + std::strerror(errno));
    }
    const char* scriptfile = door.script.empty() ? nullptr : door.script.c_str();
    std::string text;
    if (scriptfile) {
        FILE* f = door_readstream(scriptfile);
        if (!f)
            door_refuse(std::string("cannot read ") + scriptfile + ": " + std::strerror(errno));
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    if (loadscript(text, true) != 0)
        pf_exit(2);
    door_enter();
    pf_catchsignals();
    pf_nofilesizesignal();
}

int pf_test_script(const char* script) { return loadscript(script, false); }

void pf_test_endlesskey(int code)
{
    cycle.assign(code >= 0 ? 1 : 0, char(code));
    cycleat = 0;
}

void pf_test_endlesscycle(const uint8_t* codes, int n)
{
    cycle.assign(reinterpret_cast<const char*>(codes), n > 0 ? size_t(n) : 0);
    cycleat = 0;
}

int pf_test_scriptleft() { return int(steps.size() - next); }

const char* pf_setmode(uint8_t m)
{
    mode = m;
    if (m == 19)
        std::memset(screen, 0, sizeof screen);
    return nullptr;
}

uint8_t* pf_screen() { return screen; }

uint8_t pf_readkey()
{
    if (pending >= 0) {
        uint8_t code = uint8_t(pending);
        pending = -1;
        return code;
    }
    writesaid();
    for (;;) {
        if (pf_quitkey())
            return 13;  // the name being typed ends, so that it is saved
        if (next >= steps.size())
            break;
        const step& s = steps[next++];
        switch (s.type) {
        case step_close: pf_askquit(); break;
        case step_hold: pf_waitsignal(); break;
        case step_shot: {
            std::string path = shotdir + "/" + s.name + ".png";
            // A screenshot asked for and not written fails the replay:
            // the game ends there, as when the script is used up.
            if (writeshot(path.c_str(), screen) != 0) {
                std::fprintf(stderr, "replay: cannot write %s\n", path.c_str());
                pf_quit(1);
            }
            break;
        }
        case step_wait:
            waited += s.value;
            for (int32_t t = 0; t < s.value && ticker; t++)
                ticker();
            break;
        case step_key:
            if (s.value >= 256) {
                pending = s.value - 256;
                return 0;
            }
            return uint8_t(s.value);
        }
    }
    if (!cycle.empty()) {
        uint8_t code = uint8_t(cycle[cycleat]);
        cycleat = (cycleat + 1) % cycle.size();
        return code;
    }
    std::fprintf(stderr, "replay: script ended\n");
    pf_quit(3);
}

void pf_tickstart(void (*handler)()) { ticker = handler; }

void pf_tickstop() { ticker = nullptr; }

void pf_tickcatchup() {}  // the script's wait:N are the only ticks

// A replay reads no settings: what it writes depends on its script and
// options alone.
const char* pf_setting(const char*) { return ""; }

// The replay's clock stands still at the seed, so the program's own seeding
// from the time of day takes the seed given.
uint32_t pf_timeofday() { return seed; }

void pf_today(int16_t* year, uint8_t* month, uint8_t* day)
{
    if (!havedate) {
        pf_localtoday(year, month, day);
        return;
    }
    *year = dyear;
    *month = dmonth;
    *day = dday;
}

// Given a date, the replay's clock starts at midnight of it, in UTC, and
// runs only while the script waits: the same script writes the same times.
void pf_now(pf_clock* t)
{
    if (!havedate) {
        pf_localnow(t);
        return;
    }
    pf_dayclock(dyear, dmonth, dday, waited, t);
}
