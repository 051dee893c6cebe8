// The player's settings remembered between runs, in zindrako.conf: read by
// the window backend at start and written when the window changes, and
// read by the launcher (its data directory). Each key is one row of the
// table in settings.cpp: its field, its reader and, for a key that is
// saved, its writer and its bit below.
#pragma once

#include "platform/common/scale.h"

#include <string>

struct pf_settings {
    int width = 960, height = 720;  // the window's size when not fullscreen
    bool fullscreen = false;
    int scaling = scale_smooth;
    bool speak = false;             // the screen's texts said (speak = yes); read, never written
    std::string data;               // the data directory the launcher uses; empty: its default
    std::string player, classword;  // the journal's player and the challenge's class word; read, never written
    int pace = -1;                  // time = untimed (0) or xN (N), as door_pace reads it; -1: not given
    std::string palette;            // palette = standard | contrast; empty: not given
};

// Bits of pf_savesettings's `which`: the keys that are saved, each named
// by its row.
enum { pf_savewindow = 1, pf_savefullscreen = 2, pf_savescaling = 4, pf_savedata = 8 };

// ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf, empty without a home.
std::string pf_settingspath();
// Reads the file into s; keys it does not give keep their values. A line
// that is no setting or has a bad value is ignored with a line on standard
// error saying what it takes; a file that cannot be read (not a regular
// file, no right to read it) is skipped with one line. Without `say`, all
// that goes unsaid (zindrako, when the game it starts reads the file too).
void pf_readsettings(const std::string& path, pf_settings& s, bool say = true);
// Writes the keys in `which` with their values from s into the file,
// keeping every other line and a comment after a value rewritten; makes the
// directory when it is missing. 0 on success.
int pf_savesettings(const std::string& path, const pf_settings& s, unsigned which);
