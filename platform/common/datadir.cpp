// The directory a program plays in: a folder a group shares, root's rule,
// and the game programs' move into the directory --data names.
#include "platform/common/door.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Guards where a program plays: door_enter asks door_rootrefusal about door.data before it changes
// into it, and door_shared reads a folder's mode bits, so that 02775 counts as shared and 0775
// does not.
bool door_shared(unsigned mode) { return (mode & S_ISGID) && (mode & S_IWGRP); }

std::string door_rootrefusal(const std::string& dir)
{
    if (geteuid() != 0)
        return "";
    std::string d = dir.empty() ? "." : dir;
    struct stat st;
    // A directory not made yet is judged by its nearest existing ancestor: /srv/a/b with only /srv
    // there takes the owner of /srv.
    while (stat(d.c_str(), &st) != 0) {
        const size_t slash = d.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos)
            return "";
        d = slash == 0 ? "/" : d.substr(0, slash);
    }
    if (st.st_uid == 0)
        return "";
    const passwd* pw = getpwuid(st.st_uid);
    const std::string who = pw ? pw->pw_name : "user " + std::to_string(st.st_uid);
    return "will not run as root in " + door_absolute(dir.empty() ? "." : dir) + ", which belongs to " + who +
           "; run it as that user";
}

void door_enter()
{
    const std::string why = door_rootrefusal(door.data);
    if (!why.empty())
        door_fail(why);
    if (!door.data.empty() && chdir(door.data.c_str()) != 0)
        door_fail("cannot use the data directory " + door.data + ": " + std::strerror(errno));
}
