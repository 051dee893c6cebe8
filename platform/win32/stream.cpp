// A stream on a file the file layer opened for writing: binary, so that
// every byte goes as it is given.
#include "platform/common/internal.h"

#include <cerrno>
#include <cstdio>
#include <io.h>
#include <stdio.h>

std::FILE* pf_streamof(int fd)
{
    std::FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0) {
        const int why = errno;
        _close(fd);
        errno = why;
    }
    return f;
}
