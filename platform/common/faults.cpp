// The table of fault points as the shipped programs have it: none fails,
// none waits, nothing is limited.
#include "platform/common/faults.h"

namespace {
int64_t writable(int64_t n) { return n; }
bool flushfails() { return false; }
void savepause() {}
int64_t lockwait(int64_t usual) { return usual; }
int32_t memlimit() { return -1; }

const pf_faulttable none = {writable, flushfails, savepause, lockwait, memlimit};
const pf_faulttable* inuse = &none;
}  // namespace

const pf_faulttable& pf_faults() { return *inuse; }

void pf_setfaults(const pf_faulttable* t) { inuse = t ? t : &none; }
