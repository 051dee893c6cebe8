#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

void pf_realtotext(double r, int width, int decimals, char* out)
{
    std::snprintf(out, 64, "%*.*f", width, decimals, r);
}

double pf_texttoreal(const char* text)
{
    // The caller has checked the form: sign, digits, at most one point.
    // strtod needs a digit on at least one side of the point.
    char buf[64];
    int n = 0;
    const char* p = text;
    if (*p == '-')
        buf[n++] = *p++;
    buf[n++] = '0';
    while (*p && n < 62)
        buf[n++] = *p++;
    if (n > 0 && buf[n - 1] == '.')
        buf[n++] = '0';
    buf[n] = 0;
    return std::strtod(buf, nullptr);
}

bool pf_wholenumber(const std::string& s, int64_t lo, int64_t hi, int32_t& out)
{
    if (s.empty() || s.size() > 18)
        return false;
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    if (v < lo || v > hi)
        return false;
    out = int32_t(v);
    return true;
}
