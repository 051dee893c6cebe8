// The calendar of both backends: today's date from the machine's local
// time (pf_localnow, the one place it is read: posix/ or win32/
// localtime.cpp), and the clock of a replay or a page given a date.
#include "platform/common/internal.h"
#include "platform/platform.h"

void pf_localtoday(int16_t* year, uint8_t* month, uint8_t* day)
{
    pf_clock t;
    pf_localnow(&t);
    *year = t.year;
    *month = t.month;
    *day = t.day;
}

void pf_dayclock(int16_t year, uint8_t month, uint8_t day, int64_t ticks, pf_clock* t)
{
    int64_t secs = ticks * pf_tickcounts / pf_timerhz;
    if (secs > 86399)
        secs = 86399;  // the day given is the day of every time
    *t = pf_clock{year, month, day, uint8_t(secs / 3600), uint8_t(secs / 60 % 60), uint8_t(secs % 60), 0};
}
