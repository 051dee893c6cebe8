// The window backend's display and keyboard: mode 19 is an SDL window
// showing the 320x200 screen at 4:3, and the key wait is SDL's event wait.
//
// The screen is drawn only when the program waits for a key and when the
// window system asks for it (exposed, resized, restored), so a program
// waiting at a menu sleeps in SDL_WaitEvent and costs nothing.
//
// QUORVEL_TRACE=1 writes the wall-clock time of every key event taken and
// every picture presented to stderr, for measuring start-up and latency:
// "queued" when SDL takes a key-down from the window system (an event watch,
// finer than SDL's millisecond event timestamps), "key" when the backend
// handles a key event, and for each picture "converted" (palette lookup into
// the texture), "copied" (black bars and the scaled copy) and "present WxH"
// (the present call returned, at that output size).
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
uint8_t screen[64000];

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint32_t argb[256];  // the palette as ARGB8888

// Bytes taken from events but not yet handed to the game.
uint8_t pending[64];
unsigned head = 0, count = 0;

bool tracing = false;

void put(uint8_t b)
{
    if (count < sizeof pending) {
        pending[(head + count) % sizeof pending] = b;
        count++;
    }
}

uint8_t take()
{
    uint8_t b = pending[head];
    head = (head + 1) % sizeof pending;
    count--;
    return b;
}

void trace(const char* what, int w = 0, int h = 0)
{
    if (!tracing)
        return;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    if (w > 0)
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s %dx%d\n", static_cast<long long>(t.tv_sec),
                     t.tv_nsec / 1000, what, w, h);
    else
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s\n", static_cast<long long>(t.tv_sec),
                     t.tv_nsec / 1000, what);
}

// Runs inside SDL's event pump as each event is queued.
int tracequeued(void*, SDL_Event* e)
{
    if (e->type == SDL_KEYDOWN)
        trace("queued");
    return 1;
}

// Every pixel is opaque, so the texture is copied plainly, not blended (SDL's
// default for a format with alpha), and it is in the window's own format
// where that is 32-bit RGB (ARGB8888 is the same apart from the alpha byte):
// the software renderer's scaled copy then converts no pixel and is a plain
// nearest-pixel stretch.
bool maketexture()
{
    const Uint32 format = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                                    : SDL_PIXELFORMAT_ARGB8888;
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    return texture != nullptr && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE) == 0;
}

void present()
{
    if (!renderer)
        return;
    void* pixels;
    int pitch;
    if (texture && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        const uint8_t* src = screen;
        for (int y = 0; y < 200; y++) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < 320; x++)
                row[x] = argb[*src++];
        }
        SDL_UnlockTexture(texture);
    }
    trace("converted");
    int w, h;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        return;
    const SDL_Rect to = sdl_picture(w, h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (texture) {
        // The picture covers all but the black bars beside it or above and
        // below it, so only those are filled.
        SDL_Rect bars[2];
        int n = 0;
        if (to.w < w) {
            bars[n++] = SDL_Rect{0, 0, to.x, h};
            bars[n++] = SDL_Rect{to.x + to.w, 0, w - to.x - to.w, h};
        } else if (to.h < h) {
            bars[n++] = SDL_Rect{0, 0, w, to.y};
            bars[n++] = SDL_Rect{0, to.y + to.h, w, h - to.y - to.h};
        }
        if (n > 0)
            SDL_RenderFillRects(renderer, bars, n);
        SDL_RenderCopy(renderer, texture, nullptr, &to);
    } else {
        SDL_RenderClear(renderer);
    }
    if (tracing) {
        SDL_RenderFlush(renderer);  // a batching renderer would copy only in the present
        trace("copied");
    }
    SDL_RenderPresent(renderer);
    trace("present", w, h);
}

void togglefullscreen()
{
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
}

void handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        pf_quit(0);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            pf_quit(0);
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            present();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents went with the device.
        SDL_DestroyTexture(texture);
        maketexture();
        present();
        break;
    case SDL_RENDER_TARGETS_RESET:
        present();
        break;
    case SDL_KEYDOWN: {
        trace("key");
        const SDL_Scancode key = e.key.keysym.scancode;
        const uint16_t mod = e.key.keysym.mod;
        if (sdl_fullscreenkey(key, mod)) {
            if (!e.key.repeat)  // holding the keys does not flicker
                togglefullscreen();
            break;
        }
        uint8_t bytes[2];
        const int n = sdl_keybytes(key, mod, bytes);
        for (int i = 0; i < n; i++)
            put(bytes[i]);
        break;
    }
    case SDL_TEXTINPUT:
        trace("key");
        sdl_textbytes(e.text.text, put);
        break;
    default:
        break;
    }
}

void closewindow()
{
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    head = count = 0;
    SDL_Quit();
}

const char* openwindow()
{
    static std::string why;
    // The software renderer into the window system's own framebuffer: the
    // picture changes only between keys, and scaling 320x200 by nearest pixels
    // takes the CPU about a millisecond, while the accelerated path brings a
    // GL driver (a hundred megabytes, dozens of threads on a machine without a
    // GPU). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment take precedence over these.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("Cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return why.c_str();
    }
    if (tracing)
        SDL_AddEventWatch(tracequeued, nullptr);
    // With no display SDL 2.26 falls back to its offscreen driver: a window
    // nobody sees, waiting for keys nobody can press. Those drivers serve
    // only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
        why = "Cannot open a window: no display found";
        SDL_Quit();
        return why.c_str();
    }
    window = SDL_CreateWindow("ZINDRAKO", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 960, 720,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        why = std::string("Cannot open a window: ") + SDL_GetError();
        closewindow();
        return why.c_str();
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer || !maketexture()) {
        why = std::string("Cannot draw in the window: ") + SDL_GetError();
        closewindow();
        return why.c_str();
    }
    for (int i = 0; i < 256; i++) {
        uint32_t c = 0xFF000000u;
        for (int k = 0; k < 3; k++) {
            const uint32_t v = pf_vgapal[i][k];
            c |= ((v << 2) | (v >> 4)) << (16 - 8 * k);
        }
        argb[i] = c;
    }
    SDL_StartTextInput();
    return nullptr;
}
}

// In the sanitizer build: the D-Bus library SDL uses for input methods keeps
// a buffer to the end of the process, which is its own affair.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

void pf_init(int, char**)
{
    const char* t = std::getenv("QUORVEL_TRACE");
    tracing = t && *t && std::strcmp(t, "0") != 0;
    trace("start");
}

SDL_Window* sdl_window()
{
    return window;
}

SDL_Renderer* sdl_renderer()
{
    return renderer;
}

SDL_Rect sdl_picture(int w, int h)
{
    SDL_Rect r;
    if (int64_t(w) * 3 >= int64_t(h) * 4) {
        r.h = h;
        r.w = int(int64_t(h) * 4 / 3);
    } else {
        r.w = w;
        r.h = int(int64_t(w) * 3 / 4);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

const char* pf_setmode(uint8_t mode)
{
    if (mode == 19) {
        std::memset(screen, 0, sizeof screen);
        return window ? nullptr : openwindow();
    }
    if (window)
        closewindow();
    return nullptr;
}

uint8_t* pf_screen()
{
    return screen;
}

uint8_t pf_readkey()
{
    if (!window) {
        // There is no keyboard without a window.
        pf_quit(1);
    }
    present();
    while (count == 0) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e))
            pf_quit(1);
        handle(e);
    }
    return take();
}
