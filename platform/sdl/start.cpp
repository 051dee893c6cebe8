// The window backend's start: the command line, the settings, the data
// directory and the recording, before the game opens its window.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstring>
#include <string>

namespace {
// A failure before the game runs, started from a desktop menu, would go
// unseen on standard output: it is shown in a message box as well; so is
// the line that tells of scores waiting in the outbox, at any end.
void showfailure(int status, const char* written, const char* notice)
{
    if (sdl_outputseen() || sdl_window())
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
// a buffer to the end of the process, which is its own affair; so does
// speech-dispatcher's library when it finds no server (a message it formats
// through GLib, whose frames the sanitizer cannot follow past vasprintf:
// nothing of ours formats with it).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:__vasprintf_internal\n"; }
#endif

void pf_init(int argc, char** argv)
{
    sdl_traceinit();
    pf_nofilesizesignal();
    pf_catchsignals();
    door_read(door_quorvel, argc, argv);
    sdl_settingsfile = pf_settingspath();
    pf_readsettings(sdl_settingsfile, sdl_current);
    if (door.fullscreen >= 0)
        sdl_current.fullscreen = door.fullscreen == 1;
    if (!door.scaling.empty())
        sdl_current.scaling = scale_named(door.scaling.c_str());
    if (door.speak)
        sdl_current.speak = true;
    // The command line over the settings: the clock, the palette.
    if (door.pace < 0)
        door.pace = int16_t(sdl_current.pace);
    if (door.palette.empty())
        door.palette = sdl_current.palette;
    pf_usepalette(door.palette == "contrast");
    pf_setexithook(showfailure);
    door_enter();
    if (sdl_current.speak)
        sdl_speechopen();
    if (!door.record.empty())
        if (const char* why = record_open(door.record.c_str())) {
            pf_writeln((door.name + ": " + why).c_str());
            pf_exit(1);
        }
}
