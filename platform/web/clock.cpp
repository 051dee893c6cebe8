// The browser's clock and calendar: the machine's own, or with --seed and
// --date (from the page's address) those of the replay: the seed as the
// time of day, the date given as today, its midnight moved on by the ticks.
// A recording takes its seed and date as the window's does.
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"
#include "platform/web/web.h"

uint32_t pf_timeofday()
{
    uint32_t now = web_seed;
    if (!web_hasseed) {
        pf_clock t;
        uint8_t hundredths;
        pf_localnow(&t, &hundredths);
        now = uint32_t((t.hour * 3600 + t.minute * 60 + t.second) * 100 + hundredths);
    }
    record_seed(now);
    return now;
}

void pf_today(int16_t* year, uint8_t* month, uint8_t* day)
{
    if (!web_hasdate) {
        if (!record_date(year, month, day))
            pf_localtoday(year, month, day);
        return;
    }
    *year = web_year;
    *month = web_month;
    *day = web_day;
}

void pf_now(pf_clock* t)
{
    if (!web_hasdate) {
        pf_localnow(t);
        return;
    }
    pf_dayclock(web_year, web_month, web_day, ticks_run(), t);
}

void pf_tickstart(void (*h)()) { ticks_start(h); }

void pf_tickstop() { ticks_stop(); }

void pf_tickcatchup() { record_skip(ticks_catchup()); }
