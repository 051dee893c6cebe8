// Speech for --speak (speak = yes): the screen's texts handed on at each key
// wait (sdl/speech.cpp) are said through speech-dispatcher. Its library is
// loaded when speech is asked for, never linked, so that the game runs
// where it is missing; then the game plays on silent, after one line
// saying why.
#include "platform/common/door.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {
// The few calls of libspeechd's that speech needs, by their C types: a
// connection is a handle, a mode and a priority are ints.
using openfn = void* (*)(const char* client, const char* connection, const char* user, int mode, const void* address,
                         int autospawn, char** error);
using sayfn = int (*)(void* connection, int priority, const char* text);
using cancelfn = int (*)(void* connection);
const int singlemode = 0;    // SPD_MODE_SINGLE
const int textpriority = 3;  // SPD_TEXT: a newer text cuts an older one short

void* connection = nullptr;
sayfn say = nullptr;
cancelfn cancel = nullptr;
}  // namespace

void sdl_speechopen()
{
    void* lib = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        pf_errorln(
            (door.name + ": speech-dispatcher's library (libspeechd2) is missing; playing without speech").c_str());
        return;
    }
    const openfn open = reinterpret_cast<openfn>(dlsym(lib, "spd_open2"));
    say = reinterpret_cast<sayfn>(dlsym(lib, "spd_say"));
    cancel = reinterpret_cast<cancelfn>(dlsym(lib, "spd_cancel"));
    // The address from the environment (SPEECHD_ADDRESS) or the player's
    // own, where the daemon is started when it is not running yet. Why it
    // failed is the library's to give back, and ours to free.
    char* error = nullptr;
    if (open && say && cancel)
        connection = open("zindrako", "main", nullptr, singlemode, nullptr, 1, &error);
    std::free(error);
    if (!connection)
        pf_errorln((door.name + ": speech-dispatcher cannot be reached; playing without speech").c_str());
}

void sdl_say(const std::string& text)
{
    if (!connection)
        return;
    // What the player has not heard yet of the last screen gives way to
    // what the key just changed, as a screen reader's speech does.
    cancel(connection);
    say(connection, textpriority, text.c_str());
}
