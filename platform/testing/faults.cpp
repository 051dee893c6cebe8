// The test controls of the file layer's and the memory's faults
// (platform/testing.h): each puts this table in the place of the shipped
// one, whose points do nothing. Only the tests link it (platform_testing),
// so no shipped program holds a fault or a way to set one.
#include "platform/common/faults.h"
#include "platform/common/internal.h"
#include "platform/testing.h"

namespace {
int32_t writefault = -1;  // bytes the next write may write, -1 for all
bool syncfault = false;
int32_t savedelay = 0;  // milliseconds a save is held up at each step
int32_t lockwaitms = -1;
int32_t memlimit = -1;

// A fault of the write fires once, on the first write that wants more
// bytes than it allows.
int64_t writable(int64_t n)
{
    if (writefault < 0 || writefault >= n)
        return n;
    const int64_t cut = writefault;
    writefault = -1;
    return cut;
}

bool flushfails()
{
    const bool fails = syncfault;
    syncfault = false;
    return fails;
}

void savepause()
{
    if (savedelay > 0)
        pf_sleepus(savedelay * 1000);
}

int64_t lockwait(int64_t usual) { return lockwaitms >= 0 ? int64_t(lockwaitms) * 1000 : usual; }

int32_t heldatmost() { return memlimit; }

const pf_faulttable testfaults = {writable, flushfails, savepause, lockwait, heldatmost};
}  // namespace

void pf_test_memlimit(int32_t bytes)
{
    pf_setfaults(&testfaults);
    memlimit = bytes;
}

void pf_test_writefault(int32_t after)
{
    pf_setfaults(&testfaults);
    writefault = after;
}

void pf_test_syncfault(bool on)
{
    pf_setfaults(&testfaults);
    syncfault = on;
}

void pf_test_savedelay(int32_t ms)
{
    pf_setfaults(&testfaults);
    savedelay = ms;
}

void pf_test_lockwait(int32_t ms)
{
    pf_setfaults(&testfaults);
    lockwaitms = ms;
}
