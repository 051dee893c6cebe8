// Key scripts of the replay backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum steptype { step_key, step_wait, step_shot, step_close, step_hold };

struct step {
    steptype type;
    int32_t value;     // key code (getkey code) or ticks
    std::string name;  // screenshot name
};

// Parses a script into steps. On an unknown token returns false with the
// token and its line number.
bool parsescript(const std::string& text, std::vector<step>& steps, std::string& badtoken, int& badline);
