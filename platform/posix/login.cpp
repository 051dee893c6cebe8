// The login name, for the journal's player column.
#include "platform/platform.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

// Takes the first non-empty name from the user database, LOGNAME, then USER; the static string
// outlives the call and starts empty for when none is found.
const char* pf_loginname()
{
    static std::string name;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        name = pw->pw_name;
    else if (const char* env = std::getenv("LOGNAME"); env && *env)
        name = env;
    else if (const char* user = std::getenv("USER"); user && *user)
        name = user;
    return name.c_str();
}
