// Whether the player sees the program's standard output on Windows: a
// console, and its window shown. The Start menu's entries start the game's
// console minimized, and a console made for the program goes with it.
#include "platform/sdl/sdl.h"

#include <io.h>
#include <windows.h>

bool sdl_outputseen()
{
    if (!_isatty(1))
        return false;
    HWND console = GetConsoleWindow();
    return console && IsWindowVisible(console) && !IsIconic(console);
}
