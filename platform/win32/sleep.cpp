// Sleeping: whole milliseconds, at least one for any wait.
#include "platform/common/internal.h"

#include <windows.h>

void pf_sleepus(int32_t us) { Sleep(DWORD(us <= 0 ? 0 : (us + 999) / 1000)); }
