// The system's UTF-16 and the program's UTF-8, both ways, for every call of
// the Windows API that takes or gives a name; and the file layer's names and
// errors for those outside it.
#pragma once

#include <string>

// `text` in UTF-16; malformed UTF-8 becomes U+FFFD.
std::wstring pf_wide(const std::string& text);
// `n` UTF-16 units of `text` (-1: up to its end) in UTF-8; a lone
// surrogate becomes U+FFFD.
std::string pf_narrow(const wchar_t* text, int n = -1);
// The full name of the path in UTF-16, in the long form (\\?\C:\...) in
// which the system takes a name of any length: the file layer's own
// (files::longname), for those outside it. Empty when it has none.
std::wstring pf_longwide(const std::string& path);
// The errno of a system error (GetLastError's): the file layer's own
// (files::errnoof), for those outside it.
int pf_errnoof(unsigned long error);
// One argument of a command line as the C runtime's reader takes it back:
// in quotes when it holds a space, a tab or a quote or is empty, each quote
// escaped and the backslashes before a quote (or the closing one) doubled.
std::wstring pf_quotedarg(const std::wstring& a);
