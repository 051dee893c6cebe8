// A stream on a file the file layer opened for writing.
#include "platform/common/internal.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

std::FILE* pf_streamof(int fd)
{
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0) {
        const int why = errno;
        close(fd);
        errno = why;
    }
    return f;
}
