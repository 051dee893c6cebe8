#include "platform/platform.h"
#include "units/vga/vga.h"

uint8_t ReadKey() { return pf_readkey(); }

// A character code, or 256 + the scan code of a key without a character.
int16_t getkey()
{
    uint8_t k = ReadKey();
    if (k != 0)
        return k;
    return int16_t(256 + ReadKey());
}
