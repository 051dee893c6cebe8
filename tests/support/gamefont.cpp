#include "tests/support/support.h"
#include "units/vga/vga.h"

bool usegamefont()
{
    cleanupvga();
    if (initfont("QUORFONT", 0) != 0)
        return false;
    setgmode(19);
    setfontcol(0, 18);
    setfontcol(1, 21);
    setfontcol(2, 25);
    setfontcol(3, 27);
    return true;
}
