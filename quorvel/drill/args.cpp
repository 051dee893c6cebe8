// The game's own options, taken out of the command line before the platform
// reads the rest: --drill, --lesson FILE (which implies --drill),
// --challenge, --player NAME and --class WORD.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"

#include <string>

// Strips the practice options from argv in place and leaves their results in globals. The scan
// only remembers the lesson's path; the file is read and parsed once the whole line has been
// accepted. A bad option or lesson prints one line and exits with status 2.
bool drilling = false;
bool challenging = false;
std::string givenplayer;
std::string givenclass;

namespace {

const int32_t lessonbytes = 1 << 20;  // far beyond any lesson a teacher writes

[[noreturn]] void fault(const std::string& text)
{
    pf_errorln(text.c_str());
    pf_exit(2);
}

void loadlesson(const char* file)
{
    const std::string name = file;
    const int f = pf_open(file, pf_read);
    if (f < 0)
        fault(name + ": cannot be read");
    const int32_t size = pf_filesize(f);
    std::string text;
    if (size >= 0 && size <= lessonbytes) {
        text.resize(size_t(size));
        if (pf_readblock(f, text.data(), size) != size)
            text.clear();
    }
    pf_close(f);
    if (size < 0 || (size > 0 && text.empty()))
        fault(name + ": cannot be read");
    if (size > lessonbytes)
        fault(name + ": too large for a lesson file");

    // Stays 0 when the fault is the file's as a whole, and the message then leaves the number out:
    // "name: why" rather than "name:3: why".
    int32_t line = 0;
    std::string why;
    if (!parselesson(text, thelesson, line, why))
        fault(name + ":" + (line > 0 ? std::to_string(line) + ":" : std::string()) + " " + why);
    lessoning = true;
}

}  // namespace

void drillargs(int& argc, char** argv)
{
    const char* file = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--drill") {
            drilling = true;
        } else if (a == "--challenge") {
            challenging = true;
        } else if (a == "--player" || a == "--class") {
            if (i + 1 >= argc || !*argv[i + 1])
                fault(a + " needs " + (a == "--player" ? "a name" : "a word"));
            (a == "--player" ? givenplayer : givenclass) = argv[++i];
        } else if (a == "--lesson" || a.rfind("--lesson=", 0) == 0) {
            // The 9 skips "--lesson=", so "--lesson=a.txt" gives "a.txt". A later --lesson
            // replaces an earlier one.
            file = a == "--lesson" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 9;
            if (!file || !*file)
                fault("--lesson needs a file");
            drilling = true;
        } else {
            // kept never passes i, so no argument is overwritten before it is read.
            argv[kept++] = argv[i];
        }
    }
    // With argc 0, kept is still 1 and would raise the count.
    if (argc > 0) {
        argc = kept;
        argv[argc] = nullptr;
    }
    // Checked after the loop, so order doesn't matter; --lesson conflicts too, since it sets
    // drilling.
    if (drilling && challenging)
        fault("--challenge and --drill are two ways of play: give one");
    if (file)
        loadlesson(file);
}
