// The window backend's date and time: the machine's own, but for the date of
// a session being recorded, which stays the date its recording names.
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"

void pf_now(pf_clock* t) { pf_localnow(t); }

uint32_t pf_timeofday()
{
    pf_clock t;
    uint8_t hundredths;
    pf_localnow(&t, &hundredths);
    const uint32_t now = uint32_t((t.hour * 3600 + t.minute * 60 + t.second) * 100 + hundredths);
    record_seed(now);
    return now;
}

void pf_today(int16_t* year, uint8_t* month, uint8_t* day)
{
    if (!record_date(year, month, day))
        pf_localtoday(year, month, day);
}

void pf_tickstart(void (*h)()) { ticks_start(h); }

void pf_tickstop() { ticks_stop(); }

void pf_tickcatchup() { record_skip(ticks_catchup()); }
