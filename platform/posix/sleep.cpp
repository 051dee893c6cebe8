// Sleeping, a signal or not.
#include "platform/common/internal.h"

#include <cerrno>
#include <ctime>

void pf_sleepus(int32_t us)
{
    timespec t{us / 1000000, long(us % 1000000) * 1000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}
