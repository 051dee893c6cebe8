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
