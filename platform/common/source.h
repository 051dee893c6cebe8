// The bytes a save writes, and their writing, alike on every file layer:
// the layer gives its own write of a file and its own replacing of a name.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The bytes a save writes: n of them at hand, or those a producer hands
// over in pieces (pf_replacemade), the same each time it is asked.
struct pf_source {
    const uint8_t* bytes = nullptr;
    int32_t n = 0;
    pf_produce produce = nullptr;
    void* ctx = nullptr;
};

// Writes all n bytes through `put`, the file layer's own write of every
// byte it is given to `to`; false on any error or an injected fault (a
// full disk: ENOSPC).
bool pf_writebytes(pf_put put, void* to, const uint8_t* p, int32_t n);

// Writes all the source's bytes through `put` likewise, and tells how many
// in `total`; false on any error, a producer that gives up (ECANCELED when
// it said nothing), or an injected fault (counted from the source's first
// byte, across its pieces).
bool pf_writesource(const pf_source& src, pf_put put, void* to, int64_t& total);

// How many bytes the source holds, the producer asked once more for them;
// -1 when it gives up.
int64_t pf_sourcesize(const pf_source& src);

// Replaces the file `name` with the source's bytes (the file layer's:
// posix/replace.cpp, win32/replace.cpp). With `reading`, `from` is the file
// the caller read (pf_open), or -1 when it found none: the name is replaced
// only while it is still that file (or still missing); without, whatever is
// there as the save begins is replaced.
int pf_replacesource(const char* name, const pf_source& src, bool reading, int from);
