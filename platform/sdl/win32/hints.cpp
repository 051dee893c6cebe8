// The window's hints on Windows: SDL's renderer draws the picture. Drawn
// into the window's own framebuffer instead, under wine the window shows
// its first picture and never another; through the renderer it shows each.
#include "platform/sdl/sdl.h"

void sdl_systemhints() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1"); }
