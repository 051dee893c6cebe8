// The layout of the score file QUORVEL.HSC, which is also the score image
// the game holds: seven tables of 200 entries of 43 bytes, one after the
// other, and nothing else. The game, stats, hsmerge, the class's server and
// the tests read it here; the build writes the page's copy (hsclayout.js)
// from these lines, so each is one `constexpr int32_t hsc_... = N;`.
#pragma once

#include <cstdint>

constexpr int32_t hsc_tables = 7;
constexpr int32_t hsc_entries = 200;   // the entries of a table, best first
constexpr int32_t hsc_entrysize = 43;  // the bytes of an entry
constexpr int32_t hsc_tablesize = 8600;
constexpr int32_t hsc_size = 60200;  // the whole file
// Where an entry's fields lie in its 43 bytes: the name (32 bytes, ended by
// a 0 when shorter), the score (4 bytes, big-endian, signed), the day (two
// digits), the month (one byte, 1-12), the year (four digits).
constexpr int32_t hsc_name = 0;
constexpr int32_t hsc_namesize = 32;
constexpr int32_t hsc_score = 32;
constexpr int32_t hsc_day = 36;
constexpr int32_t hsc_month = 38;
constexpr int32_t hsc_year = 39;

static_assert(hsc_tablesize == hsc_entries * hsc_entrysize && hsc_size == hsc_tables * hsc_tablesize);
static_assert(hsc_name + hsc_namesize == hsc_score && hsc_score + 4 == hsc_day && hsc_day + 2 == hsc_month &&
              hsc_month + 1 == hsc_year && hsc_year + 4 == hsc_entrysize);
