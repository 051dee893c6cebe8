// The presents: the screen into the window, through the scaler.
//
// Two ways to the window. Normally the backend draws into the window surface
// itself (what SDL's software renderer draws into as well): palette lookup
// into the surface's pixel format, the scaler straight into the surface, the
// black around the picture filled, and SDL_UpdateWindowSurface to present.
// When the environment names a render driver (SDL_RENDER_DRIVER) or asks for
// framebuffer acceleration, or the window surface is not 32 bits a pixel,
// SDL's renderer shows it instead: with nearest scaling it stretches a
// 320x200 streaming texture itself, as it always has; with smooth and sharp
// scaling the same scaler draws the picture at its size into a streaming
// texture, copied one to one, so both ways give the same pixels.
#include "platform/common/internal.h"
#include "platform/common/scale.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdlib>
#include <cstring>

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;  // null when drawing into the window surface
SDL_Texture* texture = nullptr;    // 320x200, for the renderer's own stretch
SDL_Texture* picture = nullptr;    // the picture's size, drawn by the scaler
int picturew = 0, pictureh = 0;
uint32_t argb[256];    // the palette as ARGB8888
uint32_t mapped[256];  // the palette in the window surface's format
uint32_t mappedformat = SDL_PIXELFORMAT_UNKNOWN;

// Every pixel is opaque, so textures are copied plainly, not blended (SDL's
// default for a format with alpha), and they are in the window's own format
// where that is 32-bit RGB (ARGB8888 is the same apart from the alpha byte):
// the software renderer's copy then converts no pixel.
SDL_Texture* maketexture(int w, int h)
{
    const Uint32 format =
        SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t && SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

// True for a 32-bit format whose channels are whole bytes, which the
// scaler's byte-wise blend serves.
bool bytechannels(const SDL_PixelFormat* f)
{
    auto byte = [](Uint32 m) { return m == 0 || m == 0xFF || m == 0xFF00 || m == 0xFF0000 || m == 0xFF000000u; };
    return f->BytesPerPixel == 4 && byte(f->Rmask) && byte(f->Gmask) && byte(f->Bmask) && byte(f->Amask);
}

void fill(SDL_Surface* s, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}

// The black around the picture at `to` in an output of w x h.
int bars(const scale_rect& to, int w, int h, SDL_Rect out[4])
{
    const SDL_Rect all[4] = {{0, 0, w, to.y},
                             {0, to.y + to.h, w, h - to.y - to.h},
                             {0, to.y, to.x, to.h},
                             {to.x + to.w, to.y, w - to.x - to.w, to.h}};
    int n = 0;
    for (const SDL_Rect& r : all)
        if (r.w > 0 && r.h > 0)
            out[n++] = r;
    return n;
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
    scale_convert(sdl_screen, mapped);
    sdl_trace("converted");
    const int w = s->w, h = s->h;
    const int scaling = bytechannels(s->format) ? sdl_current.scaling : scale_nearest;
    const scale_rect to = scale_picture(w, h, scaling);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    SDL_Rect around[4];
    const int n = bars(to, w, h, around);
    for (int k = 0; k < n; k++)
        fill(s, around[k].x, around[k].y, around[k].w, around[k].h);
    scale_draw(scaling, static_cast<uint8_t*>(s->pixels) + to.y * s->pitch + to.x * 4, s->pitch, to.w, to.h);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    sdl_trace("copied");
    SDL_UpdateWindowSurface(window);
    sdl_trace("present", w, h);
}

// Fills the texture from the screen: the screen itself, or the scaled
// picture of w x h.
bool filltexture(SDL_Texture* t, int scaling, int w, int h)
{
    void* pixels;
    int pitch;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0)
        return false;
    if (scaling == scale_nearest) {
        const uint8_t* src = sdl_screen;
        for (int y = 0; y < 200; y++) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < 320; x++)
                row[x] = argb[*src++];
        }
    } else {
        scale_convert(sdl_screen, argb);
        scale_draw(scaling, static_cast<uint8_t*>(pixels), pitch, w, h);
    }
    SDL_UnlockTexture(t);
    return true;
}

void presentrenderer()
{
    int w, h;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        return;
    const int scaling = sdl_current.scaling;
    const scale_rect at = scale_picture(w, h, scaling);
    const SDL_Rect to{at.x, at.y, at.w, at.h};
    SDL_Texture* shown = texture;
    if (scaling != scale_nearest && to.w > 0 && to.h > 0) {
        if (!picture || picturew != to.w || pictureh != to.h) {
            if (picture)
                SDL_DestroyTexture(picture);
            picture = maketexture(to.w, to.h);
            picturew = to.w;
            pictureh = to.h;
        }
        shown = picture;
    }
    const bool filled = filltexture(shown, scaling, to.w, to.h);
    sdl_trace("converted");
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (filled) {
        SDL_Rect around[4];
        const int n = bars(at, w, h, around);
        if (n > 0)
            SDL_RenderFillRects(renderer, around, n);
        SDL_RenderCopy(renderer, shown, nullptr, &to);
    } else {
        SDL_RenderClear(renderer);
    }
    if (sdl_tracing) {
        SDL_RenderFlush(renderer);  // a batching renderer would copy only in the present
        sdl_trace("copied");
    }
    SDL_RenderPresent(renderer);
    sdl_trace("present", w, h);
}
}  // namespace

SDL_Renderer* sdl_renderer() { return renderer; }

const char* sdl_presentopen(SDL_Window* w)
{
    static std::string why;
    window = w;
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        pf_showncolour(uint8_t(i), rgb);
        argb[i] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    // SDL's renderer when the environment chooses one (a GPU's renderer, and
    // SDL_RENDER_DRIVER=software gives SDL's own stretch to compare with) or
    // when the window surface is not 32 bits a pixel; else the window
    // surface, drawn here. Each present takes the surface's own size, which
    // is in real pixels: the surface exists where the video driver has a
    // framebuffer of its own (X11, whose windows SDL 2.26 never scales, so
    // SDL_WINDOW_ALLOW_HIGHDPI changes nothing there; the offscreen and KMS
    // drivers). Where it has none (Wayland, with acceleration off) no
    // surface is made and SDL's renderer serves, in the drawable's pixels.
    const char* driverasked = std::getenv("SDL_RENDER_DRIVER");
    const bool userenderer =
        (driverasked && *driverasked) || SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE);
    SDL_Surface* surface = userenderer ? nullptr : SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer || !(texture = maketexture(320, 200))) {
            why = std::string("Cannot draw in the window: ") + SDL_GetError();
            return why.c_str();
        }
    }
    return nullptr;
}

void sdl_present()
{
    if (!window)
        return;
    if (renderer)
        presentrenderer();
    else
        presentsurface();
}

void sdl_presentreset()
{
    // The textures' contents went with the device.
    if (texture)
        SDL_DestroyTexture(texture);
    if (picture)
        SDL_DestroyTexture(picture);
    picture = nullptr;
    texture = renderer ? maketexture(320, 200) : nullptr;
    sdl_present();
}

void sdl_presentclose()
{
    if (picture)
        SDL_DestroyTexture(picture);
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    picture = texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    picturew = pictureh = 0;
    mappedformat = SDL_PIXELFORMAT_UNKNOWN;
}
