// The folder of the running program's own file, from which the launcher
// finds the programs, fonts and lessons installed beside it.
#include "platform/common/door.h"
#include "platform/win32/wide.h"

#include <vector>
#include <windows.h>

std::string door_selffolder()
{
    std::vector<wchar_t> self(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
        if (n == 0)
            return ".";
        if (n < self.size()) {
            const std::string path = pf_narrow(self.data(), int(n));
            const size_t last = path.find_last_of("/\\");
            return last == std::string::npos ? "." : path.substr(0, last);
        }
        if (self.size() >= 32768)
            return ".";
        self.resize(self.size() * 2);
    }
}
