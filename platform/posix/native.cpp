// The native programs' file lock and journal append: the shared ones
// (lock.cpp, append.cpp) as they are, which the browser's backend wraps
// instead.
#include "platform/common/internal.h"
#include "platform/platform.h"

int pf_lock(const char* name) { return pf_posixlock(name); }

void pf_unlock(int lock) { pf_posixunlock(lock); }

int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend)
{
    return pf_posixappendfile(name, buf, n, head, mend);
}
