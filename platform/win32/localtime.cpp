// The machine's local date and time with its offset from UTC, as Windows
// gives them: the one place the local time is read.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>
#include <windows.h>

void pf_localnow(pf_clock* t, uint8_t* hundredths)
{
    FILETIME utc, local;
    SYSTEMTIME su, sl;
    GetSystemTimeAsFileTime(&utc);
    if (!FileTimeToSystemTime(&utc, &su) || !SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl) ||
        !SystemTimeToFileTime(&sl, &local)) {
        *t = pf_clock{1970, 1, 1, 0, 0, 0, 0};
        if (hundredths)
            *hundredths = 0;
        return;
    }
    t->year = int16_t(sl.wYear);
    t->month = uint8_t(sl.wMonth);
    t->day = uint8_t(sl.wDay);
    t->hour = uint8_t(sl.wHour);
    t->minute = uint8_t(sl.wMinute);
    t->second = uint8_t(sl.wSecond < 60 ? sl.wSecond : 59);
    // The offset in whole minutes, from the two times in 100 ns steps.
    const auto ticks = [](const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); };
    const int64_t step = 600'000'000;  // a minute
    const int64_t diff = ticks(local) - ticks(utc);
    t->offset = int16_t((diff >= 0 ? diff + step / 2 : diff - step / 2) / step);
    if (hundredths)
        *hundredths = uint8_t(sl.wMilliseconds / 10);
}

std::string pf_localday(int64_t secs)
{
    // Seconds since 1970 in 100 ns steps since 1601.
    const uint64_t ticks = uint64_t(secs + 11644473600ll) * 10000000ull;
    FILETIME utc{DWORD(ticks), DWORD(ticks >> 32)};
    SYSTEMTIME su, sl;
    if (secs < 0 || !FileTimeToSystemTime(&utc, &su) || !SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl))
        return "?";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(sl.wYear), unsigned(sl.wMonth), unsigned(sl.wDay));
    return text;
}
