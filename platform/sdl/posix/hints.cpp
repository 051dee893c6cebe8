// The window's hints on POSIX systems: the window system's own framebuffer,
// since the accelerated path brings a GL driver (a hundred megabytes,
// dozens of threads on a machine without a GPU) for a picture that changes
// only between keys; and the window's class, which ties it to the desktop
// entry and its icon.
#include "platform/sdl/sdl.h"

void sdl_systemhints()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "zindrako", 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "zindrako", 0);
}
