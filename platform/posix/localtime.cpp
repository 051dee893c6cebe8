// The machine's local date and time with its offset from UTC, as POSIX
// systems give them: the one place the local time is read.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <ctime>
#include <string>

void pf_localnow(pf_clock* t, uint8_t* hundredths)
{
    timespec now;
    std::tm tm;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &tm)) {
        *t = pf_clock{1970, 1, 1, 0, 0, 0, 0};
        if (hundredths)
            *hundredths = 0;
        return;
    }
    t->year = int16_t(tm.tm_year + 1900);
    t->month = uint8_t(tm.tm_mon + 1);
    t->day = uint8_t(tm.tm_mday);
    t->hour = uint8_t(tm.tm_hour);
    t->minute = uint8_t(tm.tm_min);
    t->second = uint8_t(tm.tm_sec < 60 ? tm.tm_sec : 59);  // a leap second stays within its minute
    t->offset = int16_t(tm.tm_gmtoff / 60);
    if (hundredths)
        *hundredths = uint8_t(now.tv_nsec / 10'000'000);
}

std::string pf_localday(int64_t secs)
{
    const time_t t = time_t(secs);
    std::tm d;
    char text[16];
    if (!localtime_r(&t, &d) || std::strftime(text, sizeof text, "%Y-%m-%d", &d) == 0)
        return "?";
    return text;
}
