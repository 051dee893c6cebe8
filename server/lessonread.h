// The game's lesson reader as the server asks it (lessonread.cpp), apart
// from the game's headers.
#pragma once

#include <cstdint>
#include <string>

// Whether the text reads as a lesson by the game's own reader: its number
// of problems, or the line and the fault.
bool readslesson(const std::string& text, int32_t& problems, std::string& why);
