// F12: the screen as an 8-bit palette PNG in screenshots/, named by the
// date and time, with -2, -3... when several are taken within a second.
#include "platform/common/internal.h"
#include "platform/common/shot.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void sdl_screenshot()
{
    mkdir("screenshots", 0777);
    pf_clock t;
    pf_localnow(&t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "zindrako-%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    for (int k = 1; k < 100; k++) {
        const std::string name = k == 1 ? stamp : std::string(stamp) + "-" + std::to_string(k);
        const std::string path = "screenshots/" + name + ".png";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0)
            close(fd);
        if (fd < 0 || writeshot(path.c_str(), sdl_screen) != 0) {
            std::fprintf(stderr, "zindrako: cannot write the screenshot %s\n", path.c_str());
            if (fd >= 0)
                unlink(path.c_str());
            return;
        }
        std::fprintf(stderr, "zindrako: screenshot %s\n", path.c_str());
        sdl_recordshot(name);
        return;
    }
}
