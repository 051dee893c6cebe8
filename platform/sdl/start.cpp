// The window backend's start: the command line, the settings, the data
// directory and the recording, before the game opens its window.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// A failure before the game runs, started from a desktop menu, would go
// unseen on standard output: it is shown in a message box as well; so is
// the line that tells of scores waiting in the outbox, at any end.
void showfailure(int status, const char* written, const char* notice)
{
    if (isatty(1) || sdl_window())
        return;
    if (*notice) {
        sdl_showfailure(notice + std::strlen("zindrako: "));
        return;
    }
    if (status == 0 || !*written)
        return;
    std::string text = written;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    sdl_showfailure(text.c_str());
}
}  // namespace

// In the sanitizer build: the D-Bus library SDL uses for input methods keeps
// a buffer to the end of the process, which is its own affair.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

void pf_init(int argc, char** argv)
{
    sdl_traceinit();
    pf_nofilesizesignal();
    sdl_commandline o;
    sdl_options(argc, argv, o);
    sdl_settingsfile = sdl_settingspath();
    sdl_readsettings(sdl_settingsfile, sdl_current);
    if (o.fullscreen >= 0)
        sdl_current.fullscreen = o.fullscreen == 1;
    if (o.scaling >= 0)
        sdl_current.scaling = o.scaling;
    pf_setexithook(showfailure);
    if (o.data && chdir(o.data) != 0) {
        pf_writeln((std::string("Cannot use the data directory ") + o.data + ": " + std::strerror(errno)).c_str());
        pf_exit(1);
    }
    if (o.record)
        if (const char* why = sdl_recordopen(o.record)) {
            pf_writeln(why);
            pf_exit(1);
        }
}
