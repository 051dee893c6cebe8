// The window's settings remembered between runs, in zindrako.conf: read by
// the window backend at start and written when the window changes. They
// need no SDL, so that a program without a window (the launcher) reads the
// same file the same way.
#pragma once

#include "platform/common/scale.h"

#include <string>

struct sdl_settings {
    int width = 960, height = 720;  // the window's size when not fullscreen
    bool fullscreen = false;
    int scaling = scale_smooth;
    bool speak = false;             // the screen's texts said (speak = yes); read, never written
    std::string data;               // the data directory the launcher uses; empty: its default
    std::string player, classword;  // the journal's player and the challenge's class word; read, never written
    int pace = -1;                  // time = untimed (0) or xN (N), as door_pace reads it; -1: not given
    std::string palette;            // palette = standard | contrast; empty: not given
};

// Bits of sdl_savesettings's `which`.
enum { sdl_savewindow = 1, sdl_savefullscreen = 2, sdl_savescaling = 4, sdl_savedata = 8 };

// ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf, empty without a home.
std::string sdl_settingspath();
// Reads the file into s; keys it does not give keep their values. A line
// that is no setting or has a bad value is ignored with a line on standard
// error saying what it takes; a file that cannot be read (not a regular
// file, no right to read it) is skipped with one line. Without `say`, all
// that goes unsaid (zindrako, when the game it starts reads the file too).
void sdl_readsettings(const std::string& path, sdl_settings& s, bool say = true);
// Writes the keys in `which` with their values from s into the file,
// keeping every other line and a comment after a value rewritten; makes the
// directory when it is missing. 0 on success.
int sdl_savesettings(const std::string& path, const sdl_settings& s, unsigned which);
