// The settings in force while the game runs, and the saving of what the
// window changed: written to the file once the changes have settled (the key
// wait finds no more events), and when the window closes.
#include "platform/sdl/sdl.h"

#include <cstdio>

pf_settings sdl_current;
std::string sdl_settingsfile;

namespace {
unsigned unsaved = 0;  // settings changed and not yet written (pf_save* bits)
}  // namespace

void sdl_changed(unsigned which) { unsaved |= which; }

bool sdl_unsaved() { return unsaved != 0; }

void sdl_savechanges()
{
    if (unsaved && pf_savesettings(sdl_settingsfile, sdl_current, unsaved) != 0 && !sdl_settingsfile.empty())
        std::fprintf(stderr, "zindrako: cannot save the settings in %s\n", sdl_settingsfile.c_str());
    unsaved = 0;
}
