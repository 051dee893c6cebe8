// Paths and the command line as Windows gives them: either separator, drive
// letters and UNC names; the arguments in UTF-16, which the programs take
// in UTF-8; standard streams that would turn LF into CR LF.
#include "platform/common/door.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

namespace {
bool separator(char c) { return c == '/' || c == '\\'; }
}  // namespace

// A drive and a separator after it (C:\, C:/), or a UNC name (\\server,
// //server, \\?\). Anything else, also C:name and \name, is the current
// directory's or the current drive's.
bool door_rooted(const std::string& p)
{
    const bool drive =
        p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && separator(p[2]);
    return drive || (p.size() >= 2 && separator(p[0]) && separator(p[1]));
}

std::string door_joined(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && separator(dir.back()))
        return dir + name;
    const size_t last = dir.find_last_of("/\\");
    return dir + (last == std::string::npos ? '\\' : dir[last]) + name;
}

std::string door_absolute(const std::string& p)
{
    if (p.empty() || door_rooted(p))
        return p;
    const std::wstring w = pf_wide(p);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return p;
        if (n < full.size())
            return pf_narrow(full.data(), int(n));
        full.resize(n);
    }
}

std::string door_home()
{
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", buf, DWORD(std::size(buf)));
    return n > 0 && n < std::size(buf) ? pf_narrow(buf, int(n)) : "";
}

std::string door_nameof(const char* argv0)
{
    std::string name = *pf_filename(argv0) ? pf_filename(argv0) : argv0;
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

void door_native(int& argc, char**& argv)
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Only the process's own arguments, which the runtime made in the
    // system's code page (and handed main a copy of): a test's made-up
    // ones are UTF-8 already.
    if (argc != __argc)
        return;
    for (int i = 0; i < argc; i++)
        if (std::strcmp(argv[i], __argv[i]) != 0)
            return;
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide)
        return;
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    args.clear();
    for (int i = 0; i < n; i++)
        args.push_back(pf_narrow(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    argc = n;
    argv = pointers.data();
}
