// The score file and the journal kept in the browser's storage. The program
// reads and writes its files in the page's memory as it does natively;
// these wrap the shared procedures so that what it writes there is written
// through to the storage before it goes on: a save under the browser's lock
// between tabs, from the stored file as it is then, and every journal line.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/web/web.h"

#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, std::string>> held;  // the locks taken, by handle
}

int pf_lock(const char* name)
{
    web_lockfile(name);
    const int lock = pf_posixlock(name);
    held.emplace_back(lock, name);
    return lock;
}

void pf_unlock(int lock)
{
    pf_posixunlock(lock);
    for (size_t i = held.size(); i-- > 0;)
        if (held[i].first == lock) {
            const std::string name = held[i].second;
            held.erase(held.begin() + std::ptrdiff_t(i));
            web_unlockfile(name.c_str());
            return;
        }
}

int pf_appendfile(const char* name, const void* buf, int32_t n, const char* head, const char* mend)
{
    const int r = pf_posixappendfile(name, buf, n, head, mend);
    if (r == 0)
        web_appendstored(name, buf, n, head, mend);
    return r;
}
