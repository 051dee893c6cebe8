// Memory blocks with a size header, so that the largest available block can
// be told; tests can set how much memory there is (faults.h).
#include "platform/common/faults.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
int64_t held = 0;  // bytes held now
const int32_t ceiling = 0x7fffffff;

struct alignas(std::max_align_t) head {
    int64_t size;
};
}  // namespace

int32_t pf_maxavail()
{
    const int32_t limit = pf_faults().memlimit();
    if (limit < 0)
        return ceiling;
    int64_t left = int64_t(limit) - held;
    return left > 0 ? int32_t(left) : 0;
}

void* pf_getmem(int32_t n)
{
    if (n < 0 || n > pf_maxavail())
        return nullptr;
    head* h = static_cast<head*>(std::malloc(sizeof(head) + size_t(n)));
    if (!h)
        return nullptr;
    h->size = n;
    held += n;
    return h + 1;
}

void pf_freemem(void* p)
{
    if (!p)
        return;
    head* h = static_cast<head*>(p) - 1;
    held -= h->size;
    std::free(h);
}
