// Standard error while SDL looks for a display: the video drivers that find
// none say so in their own words ("XDG_RUNTIME_DIR is invalid or not set"),
// which the player is not to see beside our own line. What they said is
// given back when a display is found after all.
#include "platform/sdl/sdl.h"

#include <cstdio>
#include <unistd.h>

sdl_hushed sdl_hush()
{
    sdl_hushed h;
    std::fflush(stderr);
    h.kept = std::tmpfile();
    if (h.kept) {
        h.saved = dup(2);
        if (h.saved < 0 || dup2(fileno(h.kept), 2) < 0) {
            std::fclose(h.kept);
            h.kept = nullptr;
        }
    }
    return h;
}

void sdl_unhush(sdl_hushed& h, bool giveback)
{
    if (!h.kept)
        return;
    std::fflush(stderr);
    dup2(h.saved, 2);
    close(h.saved);
    if (giveback) {
        std::rewind(h.kept);
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, h.kept)) > 0)
            std::fwrite(buf, 1, n, stderr);
    }
    std::fclose(h.kept);
    h.kept = nullptr;
}
