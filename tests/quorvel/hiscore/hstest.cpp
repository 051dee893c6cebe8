/*
 * Lists a directory's entries, hidden ones too, so tests can check what a save leaves behind.
 */
#include "tests/quorvel/hiscore/hstest.h"

#include <algorithm>
#include <dirent.h>

std::vector<std::string> listdir(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
