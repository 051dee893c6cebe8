// The one reader of whole numbers.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <string>

// Runs pf_wholenumber over a table of texts, each with its own range, and checks both the answer
// and the number stored. A text reads when it is an optional minus and then decimal digits from
// its first byte to its last, with a value from lo to hi, both included. Rows do not depend on one
// another, so a new case is one more line in the table.
TEST(wholenumber, readsExactlyTheSignedDecimalsWithinTheRange)
{
    // The text is a std::string so that a row can hold a zero byte; value counts only where reads
    // is true.
    struct row {
        std::string text;
        int64_t lo, hi;
        bool reads;
        int64_t value;
    };
    // Leading zeros may run to any length here, so the number of digits cannot decide overflow. In
    // 64 bits 18446744073709551616 would wrap to 0 and 18446744073709551623 to 7, both inside the
    // range, so overflow has to be caught while the digits are read. The row with the zero byte
    // gives its length, 4, because a plain literal would end at "12"; the literal is split so that
    // the 3 is not taken into the octal escape.
    const row rows[] = {
        {"", INT64_MIN, INT64_MAX, false, 0},
        {"-", INT64_MIN, INT64_MAX, false, 0},
        {"+", INT64_MIN, INT64_MAX, false, 0},
        {"+5", INT64_MIN, INT64_MAX, false, 0},
        {"--5", INT64_MIN, INT64_MAX, false, 0},
        {"0", 0, 0, true, 0},
        {"-0", 0, 0, true, 0},
        {"7", 0, 9, true, 7},
        {"-7", -9, 9, true, -7},
        {"007", 0, 9, true, 7},
        {"-0000000000000000000000042", -100, 0, true, -42},
        {"0000000000000000000000000000000000000009", 0, 9, true, 9},
        // the limits of a range, and one past them
        {"320", 320, 16384, true, 320},
        {"16384", 320, 16384, true, 16384},
        {"319", 320, 16384, false, 0},
        {"16385", 320, 16384, false, 0},
        {"-128", -128, 127, true, -128},
        {"-129", -128, 127, false, 0},
        {"127", -128, 127, true, 127},
        {"128", -128, 127, false, 0},
        // 32 bits: 2^31 - 1 and -2^31 fit, 2^31 and -2^31 - 1 do not
        {"2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
        {"2147483648", INT32_MIN, INT32_MAX, false, 0},
        {"-2147483649", INT32_MIN, INT32_MAX, false, 0},
        {"4294967295", 0, 4294967295, true, 4294967295},
        {"4294967296", 0, 4294967295, false, 0},
        // 64 bits: 2^63 overflows, in the digits as well as in the range
        {"9223372036854775807", INT64_MIN, INT64_MAX, true, INT64_MAX},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
        {"9223372036854775808", INT64_MIN, INT64_MAX, false, 0},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, false, 0},
        {"18446744073709551616", INT64_MIN, INT64_MAX, false, 0},
        {"18446744073709551623", INT64_MIN, INT64_MAX, false, 0},
        {"99999999999999999999999999999", INT64_MIN, INT64_MAX, false, 0},
        // anything but the digits
        {"12a", INT64_MIN, INT64_MAX, false, 0},
        {"1.0", INT64_MIN, INT64_MAX, false, 0},
        {"1e3", INT64_MIN, INT64_MAX, false, 0},
        {"0x10", INT64_MIN, INT64_MAX, false, 0},
        {"5-", INT64_MIN, INT64_MAX, false, 0},
        {"1,000", INT64_MIN, INT64_MAX, false, 0},
        {" 12", INT64_MIN, INT64_MAX, false, 0},
        {"12 ", INT64_MIN, INT64_MAX, false, 0},
        {"- 12", INT64_MIN, INT64_MAX, false, 0},
        {"1 2", INT64_MIN, INT64_MAX, false, 0},
        {"\t12", INT64_MIN, INT64_MAX, false, 0},
        {"12\n", INT64_MIN, INT64_MAX, false, 0},
        {"12\r", INT64_MIN, INT64_MAX, false, 0},
        {std::string("12\0"
                     "3",
                     4),
         INT64_MIN, INT64_MAX, false, 0},
        {"\xd9\xa3", INT64_MIN, INT64_MAX, false, 0},  // a digit of another script
    };
    for (const row& r : rows) {
        // Set afresh for each row, to a number that no row expects, so a result left from the row
        // before cannot pass.
        int64_t v = 12345;
        const bool reads = pf_wholenumber(r.text, r.lo, r.hi, &v);
        EXPECT_EQ(reads, r.reads) << '"' << r.text << '"';
        // A refused text must leave the caller's variable as it was.
        EXPECT_EQ(v, r.reads ? r.value : 12345) << '"' << r.text << '"';
    }
}
