#include "quorvel/game/numtext.h"
#include "platform/platform.h"

#include <cstring>

namespace {
const char hextab[] = "0123456789ABCDEF";
}

std::string ltos(int32_t l)
{
    // Work on the magnitude as unsigned, so -2147483648 needs no care.
    uint32_t q = l < 0 ? 0u - uint32_t(l) : uint32_t(l);
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + q % 10);
        q /= 10;
    } while (q);
    std::string t = l < 0 ? "-" : "";
    while (n)
        t += digits[--n];
    return t;
}

std::string ltoh(int32_t l)
{
    uint32_t q = uint32_t(l);
    std::string t;  // least significant digit first
    for (int k = 0; k < 8; k++) {
        t += hextab[q & 15];
        q >>= 4;
    }
    int i = 8;
    while (t[size_t(i - 1)] == '0' && i > 1)
        i--;
    std::string r;
    for (; i >= 1; i--)
        r += t[size_t(i - 1)];
    return r;
}

// Every character counts by the same two steps, and all arithmetic wraps in
// 32 bits: only the last eight characters can change the result.
int32_t hextotall(const std::string& s)
{
    uint32_t m = 0, w = 1;
    for (size_t k = s.size(); k > 0; k--) {
        int32_t n = int32_t(static_cast<unsigned char>(s[k - 1])) - 48;
        if (n > 9)
            n -= 7;
        m += uint32_t(n) * w;
        w *= 16;
    }
    return int32_t(m);
}

std::string rtos(double r)
{
    char buf[64];
    pf_realtotext(r, 9, 2, buf);
    const char* p = buf;
    while (*p == ' ')
        p++;
    size_t len = std::strlen(p);
    if (len < 3)
        return p;
    std::string whole(p, len - 3);
    char d1 = p[len - 2], d2 = p[len - 1];
    if (d1 == '0' && d2 == '0')
        return whole;
    std::string t = whole + "." + d1;
    if (d2 != '0')
        t += d2;
    return t;
}
