// The key wait and the window's events. The screen is drawn when the
// program waits for a key and when the window system asks for it (exposed,
// resized, restored), so a program waiting at a menu sleeps and costs
// nothing. The window's keys (Alt+Enter and F11 fullscreen, F12 a
// screenshot) are taken here and never reach the game.
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

namespace {
// Set from leaving fullscreen until the window has its own size back (or
// the player's next key): the size events of the fullscreen picture may
// still come in then, after the window's flags say it left (with no window
// manager they do), and are not the window's own size.
bool restoring = false;

bool fullscreen() { return SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN; }

void togglefullscreen()
{
    const bool full = fullscreen();
    SDL_SetWindowFullscreen(sdl_window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        // Back to the window's own size, which a window manager may or may
        // not have kept.
        SDL_SetWindowSize(sdl_window(), sdl_current.width, sdl_current.height);
        restoring = true;
    }
    sdl_current.fullscreen = !full;
    sdl_changed(pf_savefullscreen);
    sdl_present();
}

// The window's own size is remembered: the last size it had while not
// fullscreen.
void sizechanged()
{
    int w, h;
    SDL_GetWindowSize(sdl_window(), &w, &h);
    const bool own = w == sdl_current.width && h == sdl_current.height;
    if (fullscreen() || (restoring && !own))
        return;
    restoring = false;
    if (w >= 320 && h >= 240 && !own) {
        sdl_current.width = w;
        sdl_current.height = h;
        sdl_changed(pf_savewindow);
    }
}

// The window closed, or SIGINT or SIGTERM: the program ends at the key wait,
// after the name being typed is saved (pf_holdquit).
void closed()
{
    static bool recorded = false;
    ticks_catchup();
    if (!recorded)
        record_close();
    recorded = true;
    pf_askquit();
}

void handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: closed(); break;  // also SIGINT and SIGTERM, which SDL turns into it
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: sizechanged(); [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: sdl_present(); break;
        default: break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET: sdl_presentreset(); break;
    case SDL_RENDER_TARGETS_RESET: sdl_present(); break;
    case SDL_KEYDOWN: {
        sdl_trace("key");
        const SDL_Scancode key = e.key.keysym.scancode;
        const uint16_t mod = e.key.keysym.mod;
        restoring = false;
        if (sdl_fullscreenkey(key, mod)) {
            if (!e.key.repeat)  // holding the keys does not flicker
                togglefullscreen();
            break;
        }
        if (key == SDL_SCANCODE_F12) {
            if (!e.key.repeat)
                sdl_screenshot();
            break;
        }
        uint8_t bytes[2];
        sdl_queuekey(bytes, sdl_keybytes(key, mod, bytes));
        break;
    }
    case SDL_TEXTINPUT:
        sdl_trace("key");
        sdl_textbytes(e.text.text, sdl_queuebyte);
        break;
    default: break;
    }
}

// The wait for a key, in which anything may ask the X server for
// something: until the bytes of a key are queued, or a request to end is
// held off (pf_quitkey 1, the queue empty).
void waitkey()
{
    if (!sdl_xdestroyed())
        sdl_present();
    sdl_speak();
    while (sdl_queued() == 0) {
        // The window destroyed by another client is as the window closed.
        if (sdl_xdestroyed() && !pf_quitasked())
            closed();
        if (pf_quitkey())
            return;
        SDL_Event e;
        const bool got = sdl_unsaved() && SDL_PollEvent(&e);
        if (sdl_unsaved() && !got) {
            sdl_savechanges();  // written once the changes have settled
            continue;
        }
        if (!got && !sdl_nextevent(e))
            pf_quit(1);
        if (!sdl_xdestroyed(&e))
            handle(e);
    }
}
}  // namespace

void sdl_eventsclosed() { restoring = false; }

uint8_t pf_readkey()
{
    if (!sdl_window()) {
        // There is no keyboard without a window.
        pf_quit(1);
    }
    if (sdl_midkey()) {
        // The scan code of the extended key whose 0 came last: the same key.
        return sdl_dequeue();
    }
    // The X server gone (a logout, a crash) while the program waits or
    // draws here is as the window closed: the name being typed is saved,
    // and nothing more is asked of the server.
    if (!sdl_xgone() && !sdl_xguarded(waitkey))
        closed();
    if (sdl_xgone()) {
        sdl_speak();
        if (pf_quitkey())
            return 13;
        pf_quit(0);  // nothing comes any more
    }
    if (sdl_queued() == 0)
        return 13;  // the name being typed ends, so that it is saved
    ticks_catchup();
    const uint8_t b = sdl_dequeue();
    record_key(sdl_midkey() ? 256 + sdl_queuefront() : b);
    return b;
}
