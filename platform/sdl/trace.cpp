// QUORVEL_TRACE=1 writes the wall-clock time of every key event taken and
// every picture presented to stderr, for measuring start-up and latency:
// "queued" when SDL takes a key-down from the window system (an event watch,
// finer than SDL's millisecond event timestamps), "key" when the backend
// handles a key event, and for each picture "converted" (palette lookup into
// the window's pixel format), "copied" (black bars and the scaled copy) and
// "present WxH" (the present call returned, at that output size).
#include "platform/sdl/sdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

bool sdl_tracing = false;

namespace {
// Runs inside SDL's event pump as each event is queued.
int queued(void*, SDL_Event* e)
{
    if (e->type == SDL_KEYDOWN)
        sdl_trace("queued");
    return 1;
}
}  // namespace

void sdl_traceinit()
{
    const char* t = std::getenv("QUORVEL_TRACE");
    sdl_tracing = t && *t && std::strcmp(t, "0") != 0;
    sdl_trace("start");
}

void sdl_tracewatch()
{
    if (sdl_tracing)
        SDL_AddEventWatch(queued, nullptr);
}

void sdl_trace(const char* what, int w, int h)
{
    if (!sdl_tracing)
        return;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    if (w > 0)
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s %dx%d\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000,
                     what, w, h);
    else
        std::fprintf(stderr, "quorvel-trace %lld.%06ld %s\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000, what);
}
