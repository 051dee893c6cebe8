/*
 * Loads QUORFONT afresh and, if that succeeds, sets mode 19 and its greys.
 */
#include "tests/support/support.h"
#include "units/vga/vga.h"

bool usegamefont()
{
    cleanupvga();
    if (initfont("QUORFONT", 0) != 0)
        return false;
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
    return true;
}
