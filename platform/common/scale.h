// The scaler the window and the page share: the 320x200 screen, through a
// palette of 32-bit pixels, onto a picture of any size (scale.cpp), and the
// names of its three ways, the one list the command line, the settings
// file and the page read.
#pragma once

#include <cstdint>

// The scalings of the picture onto its output.
enum { scale_smooth = 0, scale_sharp = 1, scale_nearest = 2 };

// "smooth", "sharp", "nearest", by scaling: the one list, which the web
// build writes into the page's scalings.js (cmake/scalings.cmake).
inline constexpr const char* scale_names[3] = {"smooth", "sharp", "nearest"};

// The scaling of a name, -1 for another name; and the name of a scaling
// (smooth for one out of range).
int scale_named(const char* name);
const char* scale_name(int scaling);
// The names with '|' between them, as the command line shows a choice.
const char* scale_choices();

// A rectangle of the output, in its pixels.
struct scale_rect {
    int x, y, w, h;
};

// Where the picture lies in an output of w x h pixels, centred, the rest
// black: the largest 4:3 rectangle that fits, and with sharp scaling the
// largest whole multiples of the screen's columns and rows within it.
scale_rect scale_picture(int w, int h, int scaling);

// Converts the 320x200 screen through the palette (32-bit pixels with
// 8-bit channels, in any order) for the next scale_draw calls.
void scale_convert(const uint8_t* screen, const uint32_t palette[256]);

// Draws the converted screen as a picture of w x h pixels at `to`, rows
// `pitch` bytes apart.
void scale_draw(int scaling, uint8_t* to, int pitch, int w, int h);
