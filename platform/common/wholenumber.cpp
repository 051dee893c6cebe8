// The one reader of whole numbers.
#include "platform/platform.h"

bool pf_wholenumber(const std::string& text, int64_t lo, int64_t hi, int64_t* out)
{
    const bool minus = !text.empty() && text[0] == '-';
    const size_t first = minus ? 1 : 0;
    if (first == text.size())
        return false;
    // Gathered as a negative number, whose range reaches one further than
    // the positive one: -9223372036854775808 reads.
    int64_t v = 0;
    for (size_t k = first; k < text.size(); k++) {
        const char c = text[k];
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        if (v < (INT64_MIN + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!minus) {
        if (v == INT64_MIN)
            return false;
        v = -v;
    }
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
