// The font metrics file's number rule, kept apart so it can be checked alone.
#pragma once

#include <cstdint>

// Reads up to 770 numbers from the buffer into m, each stored as its low 8
// bits. A number is a maximal run of digits and minus signs, converted from
// its first 20 bytes as a signed 32-bit decimal; a run that is not such a
// number counts 0. Returns how many numbers were found.
int bmxparse(const uint8_t* buf, int32_t len, uint8_t* m);
