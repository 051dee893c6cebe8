// The browser's backend: the screen on a canvas, keys from the page's key
// events, ticks from the browser's monotonic clock, the score file and the
// journal written through to the browser's storage. What the page's script
// does for it is in platform/web/web.js; the page itself in web/site/.
#pragma once

#include <cstdint>

extern "C" {
// ---- web.js: what the page does for the backend ----------------------------
// Draws the screen afresh (the page calls web_picture for the pixels).
void web_present();
// Returns once the page has handed over a key (web_key) or asked the program
// to end (web_close): a promise resolved by the key event, nothing runs
// meanwhile.
void web_waitkey();
// The browser's lock on the stored file `name` (between tabs), with the
// stored file copied in over the one here first; and its release, with the
// file here written to the storage first.
void web_lockfile(const char* name);
void web_unlockfile(const char* name);
// The n bytes just appended to the file `name` here, appended to the stored
// file too (under the lock) as pf_appendfile appends: `head` begins a stored
// file that is new, a stored last line cut short is ended first (a lone CR
// by LF, else by `mend`, CR LF when null).
void web_appendstored(const char* name, const void* buf, int32_t n, const char* head, const char* mend);
// The screen's texts reported since the last key wait (pf_screentext), n of
// them, in UTF-8, with where each was drawn (-1, -1: said only), handed to
// the page's Module.web.screentext(items) as an array of {text, x, y};
// nothing when the page has no such procedure.
void web_screentext(const char* const* texts, const int32_t* xs, const int32_t* ys, int32_t n);

// ---- what the page calls ----------------------------------------------------
// A key of the page: its `code` (KeyboardEvent.code), the character it types
// (a Unicode code point, 0 for none) and whether Num Lock is on.
void web_key(const char* code, int32_t ch, int32_t numlock);
// Asks the program to end, as closing the window does.
void web_close();
// The shown screen scaled into the largest picture that fits w x h device
// pixels ("smooth" 0, "sharp" 1, "nearest" 2): RGBA bytes, web_picturew()
// by web_pictureh() pixels.
const uint8_t* web_picture(int32_t w, int32_t h, int32_t scaling);
int32_t web_picturew();
int32_t web_pictureh();
// The shown screen as the PNG that F12 writes natively, in the file
// /shot.png; 0 on success.
int32_t web_shot();
// The screen as the page shows it: 64000 palette indexes (for the tests).
const uint8_t* web_shown();
}

// The options the page gave: --seed N, --date YYYY-MM-DD.
extern uint32_t web_seed;
extern bool web_hasseed, web_hasdate;
extern int16_t web_year;
extern uint8_t web_month, web_day;
