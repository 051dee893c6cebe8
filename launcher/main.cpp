// zindrako, the command players run: it reads the command line (the same
// reader as every program's), finds the data directory, makes it, and runs
// the program of the command there: the game (quorvel), its drill, the
// replay (quorvel-replay, in a scratch copy of the data directory unless
// --data names one, with its own private data folder there), the figures (quorvel-stats) or
// the class on the network (quorvel-serve). The programs and the
// installed font pair are found from its own directory; the fonts are read
// where they are installed (--fonts), never copied.
#include "launcher/launcher.h"
#include "platform/common/door.h"
#include "platform/common/settings.h"
#include "stats/options.h"

#include <cstdlib>
#include <string>

namespace {

// The installed directory `rel` from the launcher's, or the launcher's own
// when that does not hold `file` (a build tree, where all lie together), a
// program's file when `program`.
std::string beside(const std::string& variable, const char* rel, const char* file, bool program)
{
    auto in = [&](const std::string& dir) { return program ? door_programfile(dir, file) : dir + "/" + file; };
    if (!launch_env(variable.c_str()).empty())
        return door_absolute(launch_env(variable.c_str()));
    const std::string installed = door_selffolder() + "/" + rel;
    if (door_there(in(installed)) || !door_there(in(door_selffolder())))
        return installed;
    return door_selffolder();
}

}  // namespace

int main(int argc, char** argv)
{
    door_read(door_zindrako, argc, argv, &statsoptions);
    const std::string programs = beside("ZINDRAKO_PROGRAMS", ZINDRAKO_PROGRAMS_FROM_GAMES, "quorvel-replay", true);
    const std::string fonts =
        door.fonts.empty() ? beside("ZINDRAKO_FONTS", ZINDRAKO_FONTS_FROM_GAMES, "QUORFONT.BMP", false) : door.fonts;
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        if (!door_canread(door_joined(fonts, f)))
            door_fail("the font file " + door_joined(fonts, f) + " is missing; reinstall the game");
    // What the settings say is told once: by the game when zindrako starts
    // it, which reads them too, else here.
    const bool game = door.command == door_play || door.command == door_drill || door.command == door_challenge;
    pf_settings settings;
    pf_readsettings(pf_settingspath(), settings, !game);
    launch_run(launch_planned(programs, fonts, settings));
}
