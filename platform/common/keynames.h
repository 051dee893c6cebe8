// The names of keys in key scripts, shared by the replay backend, which
// reads them, and the window backend's recorder, which writes them.
#pragma once

#include <cstdint>
#include <string>

// The key code (a getkey code: below 256 a character, 256 + scan code for
// an extended key) of a named key, or -1.
int32_t keynamed(const std::string& name);

// The script token that types the key code: its name, a quoted character
// for the printable ASCII characters, else key:N.
std::string keytoken(int32_t code);
