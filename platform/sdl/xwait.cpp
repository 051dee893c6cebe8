// The key wait's sleep under X11.
//
// Inside SDL_WaitEvent every event that comes in makes SDL send the window a
// wake-up message (XSendEvent) over a second connection of its own, also
// the event of the window's closing; the server may take that message only
// after the window is destroyed over the first connection, and the
// BadWindow error that answers it is reported when SDL closes that
// connection, by Xlib's default error handler, which ends the process with
// status 1. So under X11 the wait is a poll of the X server's connection
// with SDL pumping the events itself, and SDL never sends one.
#include "platform/sdl/sdl.h"

#include <SDL_syswm.h>

#include <cerrno>
#include <poll.h>

namespace {
Display* xdisplay = nullptr;  // the X server's connection, null when the window is not X11's
}  // namespace

void sdl_xwatch(SDL_Window* window)
{
    xdisplay = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        xdisplay = info.info.x11.display;
}

bool sdl_nextevent(SDL_Event& e)
{
    if (!xdisplay)
        return SDL_WaitEvent(&e) != 0;
    while (!SDL_PollEvent(&e)) {
        // Events Xlib has read from the connection already (while waiting
        // for a reply to one of SDL's requests) would not wake the poll.
        if (XPending(xdisplay) > 0)
            continue;
        pollfd p{ConnectionNumber(xdisplay), POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
