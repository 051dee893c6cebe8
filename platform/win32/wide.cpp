// UTF-8 to UTF-16 and back, by the system's own conversions.
#include "platform/win32/wide.h"
#include "platform/win32/files.h"

#include <cwchar>
#include <windows.h>

// Each conversion calls the system twice, first to measure and then to fill a string of just that
// size; a failed measure gives an empty string.
std::wstring pf_wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), w.data(), n);
    return w;
}

std::string pf_narrow(const wchar_t* text, int n)
{
    if (n < 0)
        n = int(std::wcslen(text));
    if (n == 0)
        return std::string();
    // As n is explicit, m counts no terminating zero unless the n units hold one.
    const int m = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(m > 0 ? m : 0), '\0');
    if (m > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, n, s.data(), m, nullptr, nullptr);
    return s;
}

std::wstring pf_longwide(const std::string& path) { return files::longname(path); }

int pf_errnoof(unsigned long error) { return files::errnoof(DWORD(error)); }

std::wstring pf_quotedarg(const std::wstring& a)
{
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return a;
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        // For a\"b the run is 1, so 2 * 1 + 1 = 3 backslashes precede the quote: two read back as
        // one, the third escapes it.
        q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        q += c;
    }
    // A run left at the end meets the closing quote; undoubled, a single backslash would escape
    // it.
    q.append(2 * slashes, L'\\');
    return q + L"\"";
}
