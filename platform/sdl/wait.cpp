// SDL's own wait for the window's events, where nothing better can be
// watched: looked up from often enough for a request to end from the
// system to end the program within a tenth of a second.
#include "platform/common/internal.h"
#include "platform/sdl/sdl.h"

bool sdl_waitevent(SDL_Event& e)
{
    while (!SDL_WaitEventTimeout(&e, 100))
        if (pf_signalcame()) {
            e.type = SDL_QUIT;  // as SDL itself makes of a signal
            return true;
        }
    return true;
}
