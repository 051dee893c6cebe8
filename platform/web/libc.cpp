// What emscripten's C library declares and does not give: getrandom, from
// the random source it has (getentropy: the browser's or node's).
#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

extern "C" ssize_t getrandom(void* buf, size_t n, unsigned int)
{
    unsigned char* p = static_cast<unsigned char*>(buf);
    for (size_t done = 0; done < n;) {
        const size_t part = n - done < 256 ? n - done : 256;
        if (getentropy(p + done, part) != 0)
            return done ? ssize_t(done) : -1;
        done += part;
    }
    return ssize_t(n);
}
