// Paths and the command line as POSIX systems give them: a path is absolute
// when it starts with '/', the command line is bytes as typed.
#include "platform/common/door.h"
#include "platform/platform.h"

#include <cstdlib>
#include <unistd.h>

bool door_rooted(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string door_joined(const std::string& dir, const std::string& name) { return dir + "/" + name; }

std::string door_absolute(const std::string& p)
{
    if (p.empty() || door_rooted(p))
        return p;
    char here[4096];
    if (!getcwd(here, sizeof here))
        return p;
    const std::string dir = here;
    if (p == ".")
        return dir;
    return dir + (dir == "/" ? "" : "/") + (p.rfind("./", 0) == 0 ? p.substr(2) : p);
}

std::string door_home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

std::string door_nameof(const char* argv0)
{
    const char* name = pf_filename(argv0);
    return *name ? name : argv0;
}

void door_native(int&, char**&) {}
