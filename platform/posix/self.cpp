// The folder of the running program's own file, from which the launcher
// and the class server find the programs, fonts and site installed beside it.
#include "platform/common/door.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

std::string door_selffolder()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return ".";
    self[n] = 0;
    const std::string dir = self;
    return dir.substr(0, std::max<size_t>(dir.rfind('/'), 1));
}
