// Speech for --speak (speak = yes): the screen's texts handed on at each key
// wait, one line a text, for the system's speaker (posix/speech.cpp,
// win32/speech.cpp) to say.
#include "platform/common/internal.h"
#include "platform/sdl/sdl.h"

#include <string>
#include <vector>

void sdl_speak()
{
    const std::vector<pf_said> said = pf_takesaid();
    if (said.empty())
        return;
    std::string text;
    for (const pf_said& s : said) {
        if (!text.empty())
            text += ".\n";
        text += s.text;
    }
    sdl_say(text);
}
