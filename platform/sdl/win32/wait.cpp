// The key wait's sleep on Windows, which has no X server: SDL's own wait
// for the window's events; no connection can be lost, and no other client
// destroys the window (its closing comes as SDL's event).
#include "platform/sdl/sdl.h"

void sdl_xwatch(SDL_Window*) {}

bool sdl_nextevent(SDL_Event& e) { return sdl_waitevent(e); }

bool sdl_xguarded(void (*body)())
{
    body();
    return true;
}

bool sdl_xgone() { return false; }

bool sdl_xdestroyed(const SDL_Event*) { return false; }
