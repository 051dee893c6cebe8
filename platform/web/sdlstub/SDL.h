// What the window backend's scaler and tick source need of SDL's header when
// they are compiled for the browser, which has no SDL: the rectangle the
// scaler places its picture in, and names for the types the window backend's
// other declarations mention.
#pragma once

struct SDL_Rect {
    int x, y, w, h;
};
struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
typedef int SDL_Scancode;
