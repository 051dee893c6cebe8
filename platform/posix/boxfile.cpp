// The outbox's files as the system holds them: the player's own, locked
// while they are read or written, made at their full size.
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int pf_boxopen(const std::string& folder, const std::string& path, bool make, int32_t slot, int64_t full, int64_t& size)
{
    if (make) {
        for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
            mkdir(folder.substr(0, at).c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    int fd = open(path.c_str(), O_RDWR | (make ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
    // Another copy of the player's holds it for a moment at most.
    bool locked = false;
    for (int k = 0; ok && k < 200 && !locked; k++) {
        locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            pf_sleepus(10000);
    }
    if (!ok || !locked) {
        close(fd);
        return -1;
    }
    if (make && st.st_size < full) {
        // Whole slots of zeros, the blocks taken now.
        if (posix_fallocate(fd, 0, off_t(full)) != 0) {
            const std::vector<uint8_t> empty(size_t(slot), 0);
            for (off_t at = st.st_size / slot * slot; at < full; at += slot)
                if (pwrite(fd, empty.data(), empty.size(), at) != slot)
                    break;
        }
        fsync(fd);
        fstat(fd, &st);
    }
    size = int64_t(st.st_size);
    return fd;
}
