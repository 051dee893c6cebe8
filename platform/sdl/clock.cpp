// The window backend's date and time: the machine's own.
#include "platform/common/internal.h"
#include "platform/platform.h"

void pf_now(pf_clock* t) { pf_localnow(t); }
