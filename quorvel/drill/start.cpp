// What the command line asked of the drill, as the platform read it: a
// drill instead of the menu, and the lesson file to drill.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"

#include <string>

bool drilling = false;
bool challenging = false;
std::string givenplayer;
std::string givenclass;

namespace {

const int32_t lessonbytes = 1 << 20;  // far beyond any lesson a teacher writes

[[noreturn]] void fault(const std::string& text)
{
    pf_errorln((std::string(pf_program()) + ": " + text).c_str());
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
    if (size > lessonbytes)
        fault(name + ": too large for a lesson file");
    if (size < 0 || (size > 0 && text.empty()))
        fault(name + ": cannot be read");

    int32_t line = 0;
    std::string why;
    if (!parselesson(text, thelesson, line, why))
        fault(name + ":" + (line > 0 ? std::to_string(line) + ":" : std::string()) + " " + why);
    thelesson.name = pf_filename(name.c_str());
    lessoning = true;
}

}  // namespace

void drillstart()
{
    drilling = pf_drill();
    challenging = pf_challenge();
    givenplayer = pf_given("--player");
    givenclass = pf_given("--class");
    if (const char* file = pf_lessonfile())
        loadlesson(file);
}
