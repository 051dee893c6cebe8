// The unit vga: the 320x200 screen of 256 palette colours, pixels and boxes,
// key codes, bitmap fonts in ten slots, text drawn at a text cursor, and the
// one-line input field.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>

// ---- state -----------------------------------------------------------------

const int maxfont = 10;

extern int16_t posonx, posony;  // text cursor: top-left of the next glyph
extern uint8_t fontcol[10];     // glyph pixel value v draws in fontcol[v - 1]

extern uint8_t* fontpoint[maxfont];  // glyph sheet of each slot, W x H bytes
extern uint16_t fontsize[maxfont];   // W x H; 0 marks an empty slot
extern int16_t fontxsize[maxfont];   // W
extern int16_t fontysize[maxfont];   // H
extern uint8_t* fontdata[maxfont];   // metrics table of each slot, 770 bytes
extern uint8_t activefont;

// Key codes that the program tests, as getkey gives them: a character, or
// 256 + the scan code of a key without one.
enum : int16_t {
    key_backspace = pf_backspace,
    key_enter = pf_enter,
    key_esc = pf_esc,
    key_home = 256 + pf_scan_home,
    key_up = 256 + pf_scan_up,
    key_pgup = 256 + pf_scan_pgup,
    key_left = 256 + pf_scan_left,
    key_right = 256 + pf_scan_right,
    key_end = 256 + pf_scan_end,
    key_down = 256 + pf_scan_down,
    key_pgdn = 256 + pf_scan_pgdn,
};

// The greys that the game's font pair is drawn in: pixel value v of a glyph
// shows as fontgreys[v - 1].
constexpr uint8_t fontgreys[4] = {18, 21, 25, 27};

// Result codes of initfont besides 0 (loaded) and the ones the loader has
// always had (-1 slot, -3 name, -4 open, -5 size, -6 memory).
enum : int16_t {
    font_badbitmap = -7,   // bitmap too short, bad size, or pixel values above 10
    font_badmetrics = -8,  // fewer than 770 numbers, or a glyph outside the sheet
};

// ---- screen ----------------------------------------------------------------

void setgmode(uint8_t b);
void plot(int16_t x, int16_t y, uint8_t c);
void box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c);
void clr(uint8_t c);

// ---- keyboard --------------------------------------------------------------

uint8_t ReadKey();
int16_t getkey();

// ---- text ------------------------------------------------------------------

void setfontcol(uint8_t a, uint8_t b);
void setkoord(int16_t x, int16_t y);
void gprintf(const std::string& t);
int16_t lenstr(const std::string& t);
void cleanupvga();
uint8_t fpoint(uint16_t w);
uint8_t fdata(uint16_t w);

// ---- fonts -----------------------------------------------------------------

int16_t initfont(const std::string& s, uint8_t n);
void closefont(uint8_t n);

// ---- line input ------------------------------------------------------------

int16_t legal(int16_t tast, int16_t mode);
std::string intext(int16_t maxc, int16_t maxx, uint8_t c, uint8_t mode);

// Beside intext, for practice, which may end early: the same field, which
// Esc at an empty field also leaves. True with the text typed when Enter
// ended it, false when Esc left it. The game never calls it.
bool leavabletext(int16_t maxc, int16_t maxx, uint8_t c, uint8_t mode, std::string* out);
