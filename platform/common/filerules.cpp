// The rules every file layer keeps alike: the end of a cut last line, the
// lock file's name and how long a save waits for it, what a save says of
// a file exchanged under it.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <string>

const int32_t pf_lockwaitus = 3000000;

const char* const pf_swapped = "was exchanged for another file or a link while it was saved: it is left as it is";

std::string pf_lockname(const std::string& name) { return name + ".lock"; }

bool pf_lockmade(const char* name)
{
    const int made = pf_open(pf_lockname(name).c_str(), pf_read);
    if (made >= 0)
        pf_close(made);
    return made >= 0;
}

const char* pf_lineend(char last, const char* mend)
{
    if (last == '\n')
        return "";
    return last == '\r' ? "\n" : mend ? mend : "\r\n";
}
