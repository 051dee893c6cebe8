// Small fixture fonts written into the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A font bitmap file as the loader reads it: W and H at bytes 18 and 22,
// sheet pixel (x, y) at byte 886 + W * (H - y) + x. `extra` bytes are added
// at the end (negative: removed).
std::vector<uint8_t> fixturebmp(int w, int h, const std::vector<uint8_t>& sheet, int extra = 0);

// The fixture font "FIX": a 16 x 10 sheet; glyph 'A' (65) 3 pixels wide at
// column 0, all pixel value 1 in its first row and value 2 in its last, and
// glyph 'B' (66) 2 pixels wide at column 3, all pixel value 3; code 13 and
// every other code have width 0. Line height 10 and the given spacing.
void writefixfont(int spacing = 1);

// The metrics text of FIX with the given spacing.
std::string fixmetrics(int spacing);
