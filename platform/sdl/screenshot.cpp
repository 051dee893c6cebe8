// F12: the screen as an 8-bit palette PNG in screenshots/, named by the
// date and time, with -2, -3... when several are taken within a second.
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/shot.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void sdl_screenshot()
{
    pf_clock t;
    pf_localnow(&t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "zindrako-%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    for (int k = 1; k < 100; k++) {
        const std::string name = k == 1 ? stamp : std::string(stamp) + "-" + std::to_string(k);
        const std::string file = name + ".png", path = "screenshots/" + file;
        // Made in the folder opened, never through a link in a shared one.
        const int fd = pf_createin("screenshots", file.c_str());
        if (fd < 0 && errno == EEXIST)
            continue;
        const int why = fd < 0 ? errno : 0;
        if (fd < 0 || writeshotfd(fd, sdl_screen) != 0) {
            // On standard error, as the launcher's own lines: a box would
            // stop the game in the middle of an answer.
            std::fprintf(stderr, "zindrako: cannot write the screenshot %s%s%s\n", pf_fullpath(path.c_str()),
                         why ? ": " : "", why ? std::strerror(why) : "");
            if (fd >= 0)
                pf_removein("screenshots", file.c_str());
            return;
        }
        std::fprintf(stderr, "zindrako: screenshot %s\n", path.c_str());
        record_shot(name);
        return;
    }
}
