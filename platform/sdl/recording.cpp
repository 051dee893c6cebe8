// --record FILE: the session written as a replay script as it is played.
// The first line names the seed the program took from the clock and the
// date, as the options quorvel-replay needs to play the same session;
// then each key the program took, as the script token that types it, after
// wait:N for the ticks that ran since the key before (but those run just
// before an answer clock is set, sdl_recordskip). A screenshot is
// shot:NAME, a closed window Close. Every line is flushed as it is written,
// so a session that crashes is on file up to its last key.
#include "platform/common/internal.h"
#include "platform/common/keynames.h"
#include "platform/sdl/sdl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
FILE* out = nullptr;
bool headed = false;
int16_t year = 0;
uint8_t month = 0, day = 0;
int64_t ticksbefore = 0;  // ticks run when the last token was written

void line(const std::string& token)
{
    if (!out || !headed)
        return;
    const int64_t ticks = sdl_ticksrun() - ticksbefore;
    ticksbefore += ticks;
    if (ticks > 0)
        std::fprintf(out, "wait:%lld ", static_cast<long long>(ticks));
    std::fprintf(out, "%s\n", token.c_str());
    std::fflush(out);
}
}  // namespace

const char* sdl_recordopen(const char* path)
{
    static std::string why;
    out = std::fopen(path, "w");
    if (!out) {
        why = std::string("Cannot write the recording ") + path + ": " + std::strerror(errno);
        return why.c_str();
    }
    return nullptr;
}

void sdl_recordseed(uint32_t seed)
{
    if (!out || headed)
        return;
    pf_localtoday(&year, &month, &day);
    std::fprintf(out, "# quorvel-replay --seed %u --date %04d-%02d-%02d\n", seed, year, month, day);
    std::fflush(out);
    headed = true;
    ticksbefore = sdl_ticksrun();
}

bool sdl_recorddate(int16_t* y, uint8_t* m, uint8_t* d)
{
    if (!headed)
        return false;
    *y = year;
    *m = month;
    *d = day;
    return true;
}

void sdl_recordkey(int32_t code) { line(keytoken(code)); }

void sdl_recordskip(int64_t ticks) { ticksbefore += ticks; }

void sdl_recordshot(const std::string& name) { line("shot:" + name); }

void sdl_recordclose() { line("Close"); }
