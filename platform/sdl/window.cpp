// The window: mode 19 is an SDL window showing the 320x200 screen at 4:3,
// opened at the size the settings give (within the display) and closed by
// mode 3 or at the end.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdlib>
#include <cstring>
#include <string>

uint8_t sdl_screen[64000];

namespace {
SDL_Window* window = nullptr;

void closewindow()
{
    sdl_savechanges();
    sdl_queueclear();
    sdl_eventsclosed();
    if (sdl_xgone() || sdl_xdestroyed()) {
        // The server is gone, and with it the window; or the window is,
        // and SDL's closing would ask the server to destroy it again, an
        // error its own handler, restored by then, ends the process on.
        window = nullptr;
        return;
    }
    sdl_presentclose();
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    sdl_xwatch(nullptr);
    SDL_Quit();
}

const char* openwindow()
{
    static std::string why;
    // Drawn by the CPU (SDL's software renderer where a renderer serves):
    // the picture changes only between keys, and scaling 320x200 takes the
    // CPU a fraction of a millisecond. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment take precedence over
    // these and over the system's own (sdl_systemhints).
    sdl_systemhints();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // SIGINT, SIGTERM and SIGHUP are the platform's (pf_catchsignals), seen
    // by the key wait at any moment; SDL's own handlers would make them an
    // event the wait may miss.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_hushed h = sdl_hush();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        sdl_unhush(h, false);
        why = std::string("Cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return why.c_str();
    }
    // With no display SDL 2.26 falls back to its offscreen driver: a window
    // nobody sees, waiting for keys nobody can press. Those drivers serve
    // only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
        sdl_unhush(h, false);
        why = "Cannot open a window: no display found";
        SDL_Quit();
        return why.c_str();
    }
    sdl_unhush(h, true);
    sdl_tracewatch();
    int w = sdl_current.width < 320 ? 320 : sdl_current.width, ht = sdl_current.height < 240 ? 240 : sdl_current.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 320 && usable.h >= 240) {
        w = w > usable.w ? usable.w : w;
        ht = ht > usable.h ? usable.h : ht;
    }
    window = SDL_CreateWindow("ZINDRAKO", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, ht,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        why = std::string("Cannot open a window: ") + SDL_GetError();
        closewindow();
        return why.c_str();
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    sdl_seticon(window);
    // Made at its size first, so that leaving fullscreen gives that size.
    if (sdl_current.fullscreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (const char* failed = sdl_presentopen(window)) {
        why = failed;
        closewindow();
        return why.c_str();
    }
    sdl_xwatch(window);
    SDL_StartTextInput();
    return nullptr;
}
}  // namespace

SDL_Window* sdl_window() { return window; }

const char* pf_setting(const char* key)
{
    const std::string k = key;
    return k == "player" ? sdl_current.player.c_str() : k == "class" ? sdl_current.classword.c_str() : "";
}

const char* pf_setmode(uint8_t mode)
{
    if (mode == 19) {
        std::memset(sdl_screen, 0, sizeof sdl_screen);
        return window ? nullptr : openwindow();
    }
    if (window)
        closewindow();
    return nullptr;
}

uint8_t* pf_screen() { return sdl_screen; }

void sdl_showfailure(const char* text)
{
    sdl_hushed h = sdl_hush();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZINDRAKO", text, nullptr);
    sdl_unhush(h, false);
}
