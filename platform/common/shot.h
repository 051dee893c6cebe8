// Screenshots, the same for both backends: the replay's shot:NAME and the
// window's F12.
#pragma once

#include <cstdint>

// Writes the 320x200 screen as an 8-bit palette PNG holding the palette the
// player sees (pf_showncolour), so every pixel keeps its palette index: into
// the file `path` as pf_startfile opens it, never through a link in a folder
// that is not the player's own. 0 on success.
int writeshot(const char* path, const uint8_t* screen);
// The same into the file open for writing on fd, which it closes.
int writeshotfd(int fd, const uint8_t* screen);
