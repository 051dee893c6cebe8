// The faults tests inject into the file layer (platform/testing.h).
#include "platform/common/files.h"
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {
int32_t writefault = -1;
bool syncfault = false;
int32_t savedelay = 0;  // milliseconds a save is held up at each step (tests)
int32_t lockwaitms = -1;
}  // namespace

int64_t files::faultcut(int64_t n)
{
    if (writefault < 0 || writefault >= n)
        return n;
    const int64_t cut = writefault;
    writefault = -1;
    return cut;
}

bool files::faultsync()
{
    const bool fails = syncfault;
    syncfault = false;
    return fails;
}

void files::holdup()
{
    if (savedelay > 0)
        pf_sleepus(savedelay * 1000);
}

int64_t files::faultlockwait(int64_t usual) { return lockwaitms >= 0 ? int64_t(lockwaitms) * 1000 : usual; }

void pf_test_savedelay(int32_t ms) { savedelay = ms; }

void pf_test_writefault(int32_t after) { writefault = after; }

void pf_test_lockwait(int32_t ms) { lockwaitms = ms; }

void pf_test_syncfault(bool on) { syncfault = on; }
