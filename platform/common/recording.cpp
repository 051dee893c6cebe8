// --record FILE: the session written as a replay script as it is played.
// The first line is the command that plays the same session again: zindrako
// replay with the seed the program took from the clock, the date, every
// option that shapes the session (a drill, a lesson, a challenge, its class
// word, the clock's pace, the player) and the recording itself;
// then each key the program took, as the script token that types it, after
// wait:N for the ticks that ran since the key before (but those run just
// before an answer clock is set, record_skip). A screenshot is
// shot:NAME, a closed window Close. Every line is flushed as it is written,
// so a session that crashes is on file up to its last key.
#include "platform/common/recording.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/keynames.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// A word as the shell reads it back: in single quotes unless it is plain.
std::string shellword(const std::string& w)
{
    if (!w.empty() && w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=+,@%-") ==
                          std::string::npos)
        return w;
    std::string q = "'";
    for (char c : w)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
FILE* out = nullptr;
bool headed = false;
int16_t year = 0;
uint8_t month = 0, day = 0;
int64_t ticksbefore = 0;  // ticks run when the last token was written

void line(const std::string& token)
{
    if (!out || !headed)
        return;
    const int64_t ticks = ticks_run() - ticksbefore;
    ticksbefore += ticks;
    if (ticks > 0)
        std::fprintf(out, "wait:%lld ", static_cast<long long>(ticks));
    std::fprintf(out, "%s\n", token.c_str());
    std::fflush(out);
}
}  // namespace

const char* record_open(const char* path)
{
    static std::string why;
    out = pf_streamof(pf_startfile(path));
    if (!out) {
        why = std::string("Cannot write the recording ") + path + ": " + std::strerror(errno);
        return why.c_str();
    }
    return nullptr;
}

void record_seed(uint32_t seed)
{
    if (!out || headed)
        return;
    pf_localtoday(&year, &month, &day);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    std::string head = "# zindrako replay --seed " + std::to_string(seed) + " --date " + date;
    if (pf_drill())
        head += " --drill";
    if (!door.lesson.empty())
        head += " --lesson " + shellword(door.lesson);
    if (pf_challenge()) {
        const std::string word = !door.classword.empty() ? door.classword : std::string(pf_setting("class"));
        head += " --challenge" + (word.empty() ? "" : " --class " + shellword(word));
    }
    if (pf_pace() != 1)
        head += pf_pace() == 0 ? std::string(" --untimed") : " --time x" + std::to_string(pf_pace());
    const std::string player = !door.player.empty() ? door.player : std::string(pf_setting("player"));
    if (!player.empty())
        head += " --player " + shellword(player);
    std::fprintf(out, "%s %s\n", head.c_str(), shellword(door.record).c_str());
    std::fflush(out);
    headed = true;
    ticksbefore = ticks_run();
}

bool record_date(int16_t* y, uint8_t* m, uint8_t* d)
{
    if (!headed)
        return false;
    *y = year;
    *m = month;
    *d = day;
    return true;
}

void record_key(int32_t code) { line(keytoken(code)); }

void record_skip(int64_t ticks) { ticksbefore += ticks; }

void record_shot(const std::string& name) { line("shot:" + name); }

void record_close() { line("Close"); }
