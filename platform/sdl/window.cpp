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
// the window's pixel format), "copied" (black bars and the scaled copy) and
// "present WxH" (the present call returned, at that output size).
//
// Two ways to the window. Normally the backend draws into the window surface
// itself (what SDL's software renderer draws into as well): palette lookup,
// then a nearest-pixel stretch that builds each distinct output row once and
// copies it for the rows repeating it, the bars filled, and
// SDL_UpdateWindowSurface to present. When the environment names a render
// driver (SDL_RENDER_DRIVER) or asks for framebuffer acceleration, or the
// window surface is not 32 bits a pixel, SDL's renderer does the stretch
// from a 320x200 streaming texture instead, as it is told.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
uint8_t screen[64000];

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;  // null when drawing into the window surface
SDL_Texture* texture = nullptr;
uint32_t argb[256];  // the palette as ARGB8888

// The window surface path: the palette in the surface's pixel format, the
// screen converted through it, and for the picture's current width the
// source column of each output column.
uint32_t mapped[256];
uint32_t converted[64000];
uint32_t mappedformat = SDL_PIXELFORMAT_UNKNOWN;
std::vector<int> columns;
std::vector<uint32_t> rowbuffer;  // one output row of the picture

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
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s %dx%d\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000,
                     what, w, h);
    else
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000, what);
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
    const Uint32 format =
        SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    return texture != nullptr && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE) == 0;
}

// The source pixel of output pixel i of n along a side of `source` pixels:
// SDL's own nearest stretch (SDL_SoftStretch, which the software renderer's
// scaled copy uses), a 16.16 fixed-point step of source/n sampled at the
// middle of the step, so both paths present the same pixels.
int nearest(int i, int n, int source)
{
    const uint32_t step = (uint32_t(source) << 16) / uint32_t(n);
    return int((step / 2 + uint32_t(i) * step) >> 16);
}

void fill(SDL_Surface* s, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}

// Stores n pixels to `to`. The picture is written once and next read by the
// window system, so where the processor has them the stores bypass the
// cache: they neither fetch the lines they overwrite nor push out the cache.
void putrow(uint32_t* to, const uint32_t* from, int n)
{
#if defined(__SSE2__)
    while (n > 0 && (reinterpret_cast<uintptr_t>(to) & 15) != 0) {
        *to++ = *from++;
        n--;
    }
    for (; n >= 4; n -= 4, to += 4, from += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#endif
    std::memcpy(to, from, size_t(n) * 4);
}

void presentsurface()
{
    SDL_Surface* s = SDL_GetWindowSurface(window);  // made again by SDL after a size change
    if (!s || s->format->BytesPerPixel != 4)
        return;
    if (s->format->format != mappedformat) {
        for (int i = 0; i < 256; i++)
            mapped[i] = SDL_MapRGB(s->format, uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i]));
        mappedformat = s->format->format;
    }
    for (int i = 0; i < 64000; i++)
        converted[i] = mapped[screen[i]];
    trace("converted");
    const int w = s->w, h = s->h;
    const SDL_Rect to = sdl_picture(w, h);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    // The picture covers all but the black bars beside it or above and
    // below it, so only those are filled.
    if (to.w < w) {
        fill(s, 0, 0, to.x, h);
        fill(s, to.x + to.w, 0, w - to.x - to.w, h);
    } else if (to.h < h) {
        fill(s, 0, 0, w, to.y);
        fill(s, 0, to.y + to.h, w, h - to.y - to.h);
    }
    if (to.w > 0 && to.h > 0) {
        if (columns.size() != size_t(to.w)) {
            columns.resize(size_t(to.w));
            rowbuffer.resize(size_t(to.w));
            for (int x = 0; x < to.w; x++)
                columns[size_t(x)] = nearest(x, to.w, 320);
        }
        // Each distinct row is built once, and stored to every output row
        // that shows it.
        uint8_t* const first = static_cast<uint8_t*>(s->pixels) + to.y * s->pitch + to.x * 4;
        uint32_t* const row = rowbuffer.data();
        int built = -1;  // the source row in the row buffer
        for (int y = 0; y < to.h; y++) {
            const int sy = nearest(y, to.h, 200);
            if (sy != built) {
                const uint32_t* const src = converted + sy * 320;
                for (int x = 0; x < to.w; x++)
                    row[x] = src[columns[size_t(x)]];
                built = sy;
            }
            putrow(reinterpret_cast<uint32_t*>(first + y * s->pitch), row, to.w);
        }
#if defined(__SSE2__)
        _mm_sfence();  // the stores that bypassed the cache are in memory
#endif
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    trace("copied");
    SDL_UpdateWindowSurface(window);
    trace("present", w, h);
}

void present()
{
    if (!window)
        return;
    if (!renderer) {
        presentsurface();
        return;
    }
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
    case SDL_QUIT: pf_quit(0);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: pf_quit(0);
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: present(); break;
        default: break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents went with the device.
        SDL_DestroyTexture(texture);
        maketexture();
        present();
        break;
    case SDL_RENDER_TARGETS_RESET: present(); break;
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
    default: break;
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
    mappedformat = SDL_PIXELFORMAT_UNKNOWN;
    columns.clear();
    rowbuffer.clear();
    head = count = 0;
    SDL_Quit();
}

const char* openwindow()
{
    static std::string why;
    // The window system's own framebuffer, drawn by the CPU: the picture
    // changes only between keys, and scaling 320x200 by nearest pixels takes
    // the CPU a fraction of a millisecond, while the accelerated path brings
    // a GL driver (a hundred megabytes, dozens of threads on a machine
    // without a GPU). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
    // the environment take precedence over these.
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
    // SDL's renderer when the environment chooses one (a GPU's renderer
    // scales on the GPU, and SDL_RENDER_DRIVER=software gives SDL's own
    // stretch to compare with) or when the window surface is not 32 bits a
    // pixel; else the window surface, drawn here. Each present takes the
    // surface's own size, which is in real pixels: the surface exists where
    // the video driver has a framebuffer of its own (X11, whose windows SDL
    // 2.26 never scales, so SDL_WINDOW_ALLOW_HIGHDPI changes nothing there;
    // the offscreen and KMS drivers). Where it has none (Wayland, with
    // acceleration off) no surface is made and SDL's renderer serves, as
    // before, in the drawable's pixels.
    const char* driverasked = std::getenv("SDL_RENDER_DRIVER");
    const bool userenderer =
        (driverasked && *driverasked) || SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE);
    SDL_Surface* surface = userenderer ? nullptr : SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer || !maketexture()) {
            why = std::string("Cannot draw in the window: ") + SDL_GetError();
            closewindow();
            return why.c_str();
        }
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
}  // namespace

// In the sanitizer build: the D-Bus library SDL uses for input methods keeps
// a buffer to the end of the process, which is its own affair.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

void pf_init(int, char**)
{
    const char* t = std::getenv("QUORVEL_TRACE");
    tracing = t && *t && std::strcmp(t, "0") != 0;
    trace("start");
}

SDL_Window* sdl_window() { return window; }

SDL_Renderer* sdl_renderer() { return renderer; }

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

uint8_t* pf_screen() { return screen; }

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
