// Writing files: every byte or a failure, the flush to the disk, and new
// files under names nobody can guess.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/common/source.h"
#include "platform/posix/files.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <unistd.h>

using namespace files;

namespace {
// Sixteen hexadecimal digits nobody can guess.
std::string randomname()
{
    uint8_t b[8];
#if defined(__EMSCRIPTEN__)
    const bool drawn = getentropy(b, sizeof b) == 0;  // the browser's generator: no getrandom there
#else
    const bool drawn = getrandom(b, sizeof b, GRND_NONBLOCK) == ssize_t(sizeof b);
#endif
    if (!drawn) {
        // Without the kernel's generator: the time, the process and a
        // counter, which a collision only makes the next try.
        static uint64_t count = 0;
        const uint64_t v = uint64_t(nowus()) * 6364136223846793005ull ^ uint64_t(getpid()) << 32 ^ ++count;
        for (int k = 0; k < 8; k++)
            b[k] = uint8_t(v >> (8 * k));
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t x : b) {
        s += hex[x >> 4];
        s += hex[x & 15];
    }
    return s;
}
}  // namespace

int64_t files::nowus()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

namespace {
// Every one of the n bytes to the descriptor `to` points at, whatever
// signals come meanwhile.
bool putall(void* to, const void* buf, int32_t n)
{
    const int fd = *static_cast<const int*>(to);
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    for (int32_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, p + done, size_t(n - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return false;
        done += int32_t(w);
    }
    return true;
}
}  // namespace

bool files::writeall(int fd, const uint8_t* p, int32_t n) { return pf_writebytes(putall, &fd, p, n); }

bool files::writesource(int fd, const pf_source& src, int64_t& total)
{
    return pf_writesource(src, putall, &fd, total);
}

bool files::flush(int fd)
{
    if (pf_faults().flushfails()) {
        errno = EIO;
        return false;
    }
    return fsync(fd) == 0;
}

int files::maketemp(const spot& s, const char* infix, std::string& made)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        made = s.base + infix + randomname();
        const int fd = openat(s.dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR))
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool pf_writeat(int f, int64_t at, const void* buf, int32_t n)
{
    return pwrite(f, buf, size_t(n), off_t(at)) == ssize_t(n);
}

bool pf_syncdata(int f) { return fdatasync(f) == 0; }
