// PCG32 (XSH RR variant, 64-bit state and the usual fixed increment).
// It is our own fixed generator, so one seed gives the same game everywhere.
#include "platform/platform.h"

namespace {
uint64_t state = 0x853c49e6748fea9bULL;
const uint64_t increment = 1442695040888963407ULL;

uint32_t next()
{
    uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
    uint32_t rot = uint32_t(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
}  // namespace

void pf_randomize(uint32_t seed)
{
    state = 0;
    next();
    state += seed;
    next();
}

// Uniform on 0..n-1: draws below the largest multiple of n are kept, the
// rest are drawn again, so no value is favoured.
uint32_t pf_random(uint32_t n)
{
    if (n <= 1)
        return 0;
    uint32_t limit = uint32_t(-n) % n;  // 2^32 mod n
    for (;;) {
        uint32_t r = next();
        if (r >= limit)
            return r % n;
    }
}
