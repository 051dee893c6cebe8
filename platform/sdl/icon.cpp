// The window's icon: the 64-pixel icon of the desktop entry, built into the
// program as PNG bytes and decoded when the window opens.
#include "platform/sdl/sdl.h"

#include <png.h>
#include <vector>

namespace {
const unsigned char iconpng[] = {
#include "icon.inc"
};
}  // namespace

void sdl_seticon(SDL_Window* window)
{
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&im, iconpng, sizeof iconpng))
        return;
    im.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(im));
    if (!png_image_finish_read(&im, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&im);
        return;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), int(im.width), int(im.height), 32, int(im.width) * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (s) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
}
