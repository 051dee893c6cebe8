// The console's requests to end, Ctrl+C, Ctrl+Break and the console closed
// (or the session ending), as requests to end (common/quit.cpp). The system
// calls the handler on a thread of its own: it sets an event that the key
// waits look at. A console closing ends the process as soon as the handler
// returns, so there the handler waits, for the program to end itself once
// the name at the prompt is saved (the system allows it a few seconds).
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <windows.h>

namespace {
HANDLE wake = nullptr;  // set by every request, cleared by the look that takes it

BOOL WINAPI caught(DWORD type)
{
    pf_askquit();
    SetEvent(wake);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}
}  // namespace

void pf_catchsignals()
{
    if (wake)
        return;
    // A Ctrl+C the program was started to ignore stays ignored: the system
    // calls no handler for it then.
    wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wake)
        SetConsoleCtrlHandler(caught, TRUE);
}

void pf_nofilesizesignal() {}  // Windows has no file size limit's signal

bool pf_signalcame() { return wake && WaitForSingleObject(wake, 0) == WAIT_OBJECT_0 && ResetEvent(wake); }

void pf_waitsignal()
{
    if (wake && WaitForSingleObject(wake, INFINITE) == WAIT_OBJECT_0)
        ResetEvent(wake);
}
