// Running a program from the launcher on Windows, which has no exec: a
// child made with CreateProcessW on the same console and standard handles,
// waited for, and its status the launcher's. A request to end from the
// console reaches the child itself (it shares the console); the launcher
// only waits for it to end, and after a replay removes the scratch copy.
#include "launcher/launcher.h"
#include "platform/common/door.h"
#include "platform/win32/wide.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {
// The console's Ctrl+C and closing are the child's to answer; the launcher
// outlives it to tell its status (and remove a scratch copy), as long as
// the system lets it.
BOOL WINAPI waiting(DWORD type)
{
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

// Runs the program and waits for it: its exit status.
DWORD runwaited(const std::string& program, const std::string& name, const std::vector<std::string>& args)
{
    std::wstring line = pf_quotedarg(pf_wide(name));
    for (const std::string& a : args)
        line += L" " + pf_quotedarg(pf_wide(a));
    std::fflush(stdout);
    std::fflush(stderr);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
        if (h && h != INVALID_HANDLE_VALUE)
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION pi = {};
    SetConsoleCtrlHandler(waiting, TRUE);
    if (!CreateProcessW(pf_wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        // The error as errno tells it, or the system's number where errno
        // has none of its own.
        const DWORD e = GetLastError();
        const int n = pf_errnoof(e);
        door_fail("cannot run " + program + ": " + (n != EIO ? std::strerror(n) : "error " + std::to_string(e)));
    }
    CloseHandle(pi.hThread);
    DWORD status = 1;
    if (WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi.hProcess, &status))
        door_fail("lost the program " + program);
    CloseHandle(pi.hProcess);
    return status;
}
}  // namespace

void launch_exec(const std::string& program, const std::string& name, const std::vector<std::string>& args)
{
    const DWORD status = runwaited(program, name, args);
    std::exit(int(status));
}

void launch_inscratch(const std::string& program, const std::string& name, const std::vector<std::string>& args,
                      const std::string& scratch)
{
    const DWORD status = runwaited(program, name, args);
    if (!door.keep || status == 2)
        dropscratch(scratch);
    std::exit(int(status));
}

bool launch_privatein(const std::string& dir) { return SetEnvironmentVariableW(L"APPDATA", pf_wide(dir).c_str()); }
