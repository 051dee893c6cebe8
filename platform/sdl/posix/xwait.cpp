// The key wait's sleep, and the X server's connection lost.
//
// Inside SDL_WaitEvent every event that comes in makes SDL send the window a
// wake-up message (XSendEvent) over a second connection of its own, also
// the event of the window's closing; the server may take that message only
// after the window is destroyed over the first connection, and the
// BadWindow error that answers it is reported when SDL closes that
// connection, by Xlib's default error handler, which ends the process with
// status 1. So under X11 the wait is a poll of the X server's connection
// with SDL pumping the events itself, and SDL never sends one.
//
// The poll watches the descriptor that a caught SIGTERM, SIGINT or SIGHUP
// makes readable as well, so that a signal that comes between the last
// look at SDL's queue and the poll wakes it all the same.
//
// Another client may destroy the window (xkill, a broken window manager):
// the server tells it by a DestroyNotify, and SDL's next request on the
// window fails with an error that Xlib's default handler ends the process
// on. Either way the window counts as closed, and an error that names the
// destroyed window is expected from then on, to the end.
#include "platform/common/internal.h"
#include "platform/sdl/sdl.h"

#include <SDL_syswm.h>

#include <cerrno>
#include <csetjmp>
#include <poll.h>

namespace {
Display* xdisplay = nullptr;  // the X server's connection, null when the window is not X11's
sigjmp_buf* back = nullptr;   // where a lost connection goes on, during a key wait
bool gone = false;
int (*xlibs)(Display*) = nullptr;
XID xwindow = 0;         // the window watched, 0 when none
bool destroyed = false;  // ... destroyed by another client; xwindow names it still
int (*xlibserror)(Display*, XErrorEvent*) = nullptr;

// Xlib's handler of a failed request: one on the destroyed window (or
// that tells it destroyed) is the window closed, any other goes on to the
// handler there was.
int failed(Display* d, XErrorEvent* e)
{
    if (xwindow && e->resourceid == xwindow && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        destroyed = true;
        return 0;
    }
    return xlibserror ? xlibserror(d, e) : 0;
}

// Xlib's fatal handler for a lost connection: from inside a key wait the
// program goes on there, as if the window had been closed; elsewhere it
// ends as Xlib ends it.
int lost(Display* d)
{
    gone = true;
    if (back)
        siglongjmp(*back, 1);
    return xlibs ? xlibs(d) : 0;
}

}  // namespace

void sdl_xwatch(SDL_Window* window)
{
    xdisplay = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        xdisplay = info.info.x11.display;
        xwindow = info.info.x11.window;
        destroyed = false;
        int (*was)(Display*) = XSetIOErrorHandler(lost);
        if (was != lost)
            xlibs = was;
        int (*wase)(Display*, XErrorEvent*) = XSetErrorHandler(failed);
        if (wase != failed)
            xlibserror = wase;
        // The X events themselves, for the window's DestroyNotify.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

bool sdl_xdestroyed(const SDL_Event* e)
{
    if (e && e->type == SDL_SYSWMEVENT && e->syswm.msg && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = e->syswm.msg->msg.x11.event;
        destroyed |= xwindow && x.type == DestroyNotify && x.xdestroywindow.window == xwindow;
    }
    return destroyed;
}

bool sdl_xguarded(void (*body)())
{
    sigjmp_buf here;
    if (sigsetjmp(here, 1) != 0) {
        back = nullptr;
        return false;
    }
    back = &here;
    body();
    back = nullptr;
    return true;
}

bool sdl_xgone() { return gone; }

bool sdl_nextevent(SDL_Event& e)
{
    if (!xdisplay)
        return sdl_waitevent(e);  // other video drivers
    const int sigfd = pf_signalfd();
    while (!SDL_PollEvent(&e)) {
        // Events Xlib has read from the connection already (while waiting
        // for a reply to one of SDL's requests) would not wake the poll.
        if (XPending(xdisplay) > 0)
            continue;
        pollfd p[2] = {{ConnectionNumber(xdisplay), POLLIN, 0}, {sigfd, POLLIN, 0}};
        if (poll(p, sigfd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return false;
        if (pf_signalcame()) {
            e.type = SDL_QUIT;  // as SDL itself made of these signals
            return true;
        }
    }
    return true;
}
