// The login name, for the journal's player column: the account's, else
// USERNAME's.
#include "platform/platform.h"
#include "platform/win32/wide.h"

#include <string>
#include <windows.h>

const char* pf_loginname()
{
    static std::string name;
    wchar_t buf[257];  // UNLEN + 1
    DWORD n = sizeof buf / sizeof buf[0];
    if (GetUserNameW(buf, &n) && n > 1)
        name = pf_narrow(buf, int(n - 1));
    else if (const DWORD m = GetEnvironmentVariableW(L"USERNAME", buf, sizeof buf / sizeof buf[0]);
             m > 0 && m < sizeof buf / sizeof buf[0])
        name = pf_narrow(buf, int(m));
    return name.c_str();
}
