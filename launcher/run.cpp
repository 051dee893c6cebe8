// Running what zindrako planned: the data directory made (or the replay's
// scratch copy), what is played where told in one line, the directory
// entered, and the program run in it.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What is played where, in one line. A drill or a challenge never
// touches the score tables: it tells of the journal; a lesson takes
// nothing from it; nor does a game at another pace (the command line's,
// else the setting's, as the game takes it).
void tell(const launch_plan& p, const std::string& played)
{
    const std::string& data = p.data;
    const std::string journal = door_joined(data, "QUORVEL.CSV");
    const unsigned command = door.command;
    const bool replaying = command == door_replaying;
    const int pace = p.pace;
    if (replaying && played != data)
        std::fprintf(stderr, "%s: replaying in %s, a scratch copy of the data directory %s, %s\n", door.name.c_str(),
                     played.c_str(), data.c_str(),
                     door.keep ? "kept at the end" : "removed at the end (--keep keeps it)");
    else if (replaying)
        std::fprintf(stderr, "%s: replaying in the data directory %s\n", door.name.c_str(), data.c_str());
    else if (command == door_challenge)
        std::fprintf(stderr, "%s: today's challenge; the answers go to the journal %s\n", door.name.c_str(),
                     journal.c_str());
    else if (command == door_drill && door.lesson.empty())
        std::fprintf(stderr, "%s: practising from the journal %s\n", door.name.c_str(), journal.c_str());
    else if (command == door_play && (pace == 0 || pace > 1))
        std::fprintf(stderr, "%s: a game %s keeps no high score; the answers go to the journal %s\n", door.name.c_str(),
                     pace == 0 ? "without the clock" : "with a slower clock", journal.c_str());
    else if (command == door_play)
        std::fprintf(stderr, "%s: high scores are kept in %s/QUORVEL.HSC\n", door.name.c_str(), data.c_str());
}

}  // namespace

void launch_run(const launch_plan& p)
{
    if (!p.enter) {
        if (!p.data.empty())
            makedata(p.data);
        launch_exec(p.program, p.name, p.args);
    }
    const std::string played = p.scratch ? scratchcopy(p.data) : p.data;
    if (!p.scratch)
        makedata(p.data);
    tell(p, played);
    // A replay in a scratch copy keeps its outbox there as well, never
    // reading or writing the player's.
    if (p.scratch && !launch_privatein(played + "/.private"))
        door_fail("cannot set up the replay's scratch directory " + played + ": " + std::strerror(errno));
    // The data directory entered once, by a descriptor, and judged as it was
    // entered; the program plays in it as its current directory and looks
    // nothing up again (--data .), so a folder swapped meanwhile is not the
    // one it plays in.
    std::string why;
    const int entered = door_enterfolder(played, why);
    if (entered > 0)
        door_fail(why);
    if (entered < 0)
        door_fail("cannot use the data directory " + played + ": " + why);
    if (!door_unwritable(".").empty())
        door_fail("cannot write to the data directory " + played);
    if (p.scratch)
        launch_inscratch(p.program, p.name, p.args, played);
    launch_exec(p.program, p.name, p.args);
}
