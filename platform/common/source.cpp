// Writing the bytes of a save, at hand or in pieces, and the replacing
// calls that hand them to the file layer.
#include "platform/common/source.h"
#include "platform/common/faults.h"
#include "platform/platform.h"

#include <cerrno>

bool pf_writebytes(pf_put put, void* to, const uint8_t* p, int32_t n)
{
    const int32_t whole = int32_t(pf_faults().writable(n));
    if (!put(to, p, whole))
        return false;
    if (whole < n)
        errno = ENOSPC;
    return whole == n;
}

namespace {
// Where the pieces of a source go as they are written: the file layer's
// write and its file, and how far it has come; with no write, only the
// count.
struct piecesink {
    pf_put put = nullptr;
    void* to = nullptr;
    int64_t total = 0;
};

bool putpiece(void* sink, const void* buf, int32_t n)
{
    piecesink& k = *static_cast<piecesink*>(sink);
    if (n < 0)
        return false;
    if (k.put) {
        // An injected fault counts from the first byte of the whole file.
        const int64_t whole = pf_faults().writable(k.total + n) - k.total;
        const int32_t some = int32_t(whole < 0 ? 0 : whole);
        if (!k.put(k.to, buf, some))
            return false;
        if (some < n) {
            errno = ENOSPC;
            return false;
        }
    }
    k.total += n;
    return true;
}
}  // namespace

bool pf_writesource(const pf_source& src, pf_put put, void* to, int64_t& total)
{
    if (!src.produce) {
        total = src.n;
        return pf_writebytes(put, to, src.bytes, src.n);
    }
    piecesink k;
    k.put = put;
    k.to = to;
    errno = 0;
    const bool ok = src.produce(src.ctx, putpiece, &k);
    total = k.total;
    if (!ok && errno == 0)
        errno = ECANCELED;  // the producer gave up of itself
    return ok;
}

int64_t pf_sourcesize(const pf_source& src)
{
    if (!src.produce)
        return src.n;
    piecesink k;
    return src.produce(src.ctx, putpiece, &k) ? k.total : -1;
}

int pf_replacefile(const char* name, const void* buf, int32_t n)
{
    pf_source src;
    src.bytes = static_cast<const uint8_t*>(buf);
    src.n = n;
    return pf_replacesource(name, src, false, -1);
}

int pf_replacemade(const char* name, pf_produce produce, void* ctx)
{
    pf_source src;
    src.produce = produce;
    src.ctx = ctx;
    return pf_replacesource(name, src, false, -1);
}

int pf_replaceread(int from, const char* name, const void* buf, int32_t n)
{
    pf_source src;
    src.bytes = static_cast<const uint8_t*>(buf);
    src.n = n;
    return pf_replacesource(name, src, true, from);
}
