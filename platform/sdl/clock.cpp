// The window backend's date and time: the machine's own, but for the date of
// a session being recorded, which stays the date its recording names.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <ctime>

void pf_now(pf_clock* t) { pf_localnow(t); }

uint32_t pf_timeofday()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t;
    localtime_r(&now.tv_sec, &t);
    const int sec = t.tm_sec < 60 ? t.tm_sec : 59;  // a leap second stays within the day
    const uint32_t hundredths = uint32_t((t.tm_hour * 3600 + t.tm_min * 60 + sec) * 100 + now.tv_nsec / 10'000'000);
    sdl_recordseed(hundredths);
    return hundredths;
}

void pf_today(int16_t* year, uint8_t* month, uint8_t* day)
{
    if (!sdl_recorddate(year, month, day))
        pf_localtoday(year, month, day);
}
