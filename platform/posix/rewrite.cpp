// Rewriting a file in place, where it cannot be replaced: only when the
// disk has room for all of it.
#include "platform/common/faults.h"
#include "platform/posix/files.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace files;

namespace {
// Whether n bytes can be written into the open file from its start: the
// file size limit allows them, and the disk has room for those beyond the
// blocks the file holds already. Checked before a file is written in
// place, which a write that stops part way would leave torn.
bool room(int fd, int64_t n)
{
    rlimit lim;
    if (getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < rlim_t(n))
        return false;
    struct stat st;
    struct statvfs v;
    if (fstat(fd, &st) != 0 || fstatvfs(fd, &v) != 0)
        return false;
    const int64_t held = int64_t(st.st_blocks) * 512;
    const int64_t free = int64_t(geteuid() == 0 ? v.f_bfree : v.f_bavail) * int64_t(v.f_frsize);
    return held >= n || free >= n - held;
}
}  // namespace

// Nothing is written unless all of it can be; the file is written from its
// start before any excess is cut, so it never becomes shorter than the new
// content.
int files::rewrite(const spot& s, const pf_source& src, const ident& was)
{
    int why;
    const int fd = openat_reg(s, O_WRONLY, why);
    if (fd < 0)
        return -1;
    struct stat st;
    int64_t n = -1, written = -1;
    bool ok = fstat(fd, &st) == 0 && same(s, st, was) && onename(s, st) && (n = pf_sourcesize(src)) >= 0 &&
              room(fd, n) && writesource(fd, src, written) && written == n;
    if (ok && st.st_size > n)
        ok = ftruncate(fd, n) == 0;
    pf_faults().savepause();
    if (ok)
        ok = flush(fd);
    if (::close(fd) != 0)
        ok = false;
    return ok ? 0 : -1;
}
