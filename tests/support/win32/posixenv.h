// What the tests take from POSIX that Windows' C runtime spells otherwise:
// setenv and unsetenv (with which they set the environment of what they
// run) over _putenv_s, and mkdir with a mode. The Windows build includes
// this in every test source (tests/CMakeLists.txt).
#pragma once

#include <cstdlib>
#include <direct.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}

// An empty value removes the variable.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// mkdir with the mode POSIX takes, which Windows' folders do without.
inline int mkdir(const char* path, unsigned) { return _mkdir(path); }
