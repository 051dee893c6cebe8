// Whether the player sees the program's standard output: a terminal.
#include "platform/sdl/sdl.h"

#include <unistd.h>

bool sdl_outputseen() { return isatty(1); }
