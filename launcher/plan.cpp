// What zindrako runs, from its command line and the settings: the program,
// its arguments and the data directory it plays in, with every refusal
// that can be told before anything is made or said.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/settings.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The data directory: --data, ZINDRAKO_DATA, the settings file's data =,
// else ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako.
std::string datadir(const pf_settings& s)
{
    if (!door.data.empty())
        return door.data;
    if (!launch_env("ZINDRAKO_DATA").empty())
        return door_absolute(launch_env("ZINDRAKO_DATA"));
    const std::string home = door_home();
    if (!s.data.empty()) {
        if (door_rooted(s.data))
            return s.data;
        return home + "/" + (s.data.rfind("~/", 0) == 0 ? s.data.substr(2) : s.data);
    }
    const std::string data = door_datafolder();
    if (data.empty())
        door_fail("no data directory: neither XDG_DATA_HOME nor HOME is set");
    return data;
}

void needprogram(const std::string& program)
{
    if (!door_canrun(program))
        door_fail("the game program " + program + " is missing");
}

// A lesson named without a folder and missing here is looked for among
// the installed lessons, as their own first lines tell to start them: the
// lesson file to read, handed on in place of the one named.
std::string findlesson(const std::string& fonts)
{
    if (door.lessonas.empty() || pf_filename(door.lessonas.c_str()) != door.lessonas || door_there(door.lesson))
        return door.lesson;
    const std::string installed = fonts + "/lessons/" + door.lessonas;
    if (!door_canread(installed))
        return door.lesson;
    for (size_t k = 0; k + 1 < door.passed.size(); k++)
        if (door.passed[k] == "--lesson" && door.passed[k + 1] == door.lesson)
            door.passed[k + 1] = installed;
    return installed;
}

// The browser build to serve: ZINDRAKO_SITE, else the one installed beside
// the font pair, else, in the build tree (the fonts beside the programs
// built), the one scripts/web-build.sh made in the checkout. Ends the
// process with status 1 when there is none.
std::string findsite(const std::string& fonts)
{
    if (!launch_env("ZINDRAKO_SITE").empty())
        return door_absolute(launch_env("ZINDRAKO_SITE"));
    std::vector<std::string> places = {fonts + "/site"};
    if (fonts == ZINDRAKO_BUILD_BIN)
        places.push_back(ZINDRAKO_BUILT_SITE);
    for (const std::string& site : places)
        if (door_canread(site + "/index.html"))
            return site;
    door_fail("no browser build to serve: build it with ./play.sh web, or name one with --site DIR");
}

// The player and the class word of the settings, for a program that does
// not read them itself, where the line gives none.
void settingsplayer(launch_plan& p, const pf_settings& s)
{
    if (door.player.empty() && !s.player.empty())
        p.args.insert(p.args.end(), {"--player", s.player});
}

void settingsclass(launch_plan& p, const pf_settings& s)
{
    if (door.classword.empty() && !s.classword.empty())
        p.args.insert(p.args.end(), {"--class", s.classword});
}

// quorvel-stats, told the data directory, which it reads where it is:
// zindrako stats or zindrako class (its `word`).
void planstats(launch_plan& p, const std::string& programs, const pf_settings& s, const char* word)
{
    p.program = door_programfile(programs, "quorvel-stats");
    needprogram(p.program);
    p.args.insert(p.args.end(), {"--data", datadir(s)});
    p.args.insert(p.args.end(), door.passed.begin(), door.passed.end());
    p.name = door.name + " " + word;
}

// What the game and the replay share: the files the line names checked
// before anything is made, the program, and the data directory it is
// entered in.
void planplaying(launch_plan& p, const std::string& program, const std::string& fonts, const pf_settings& s)
{
    const std::string lesson = findlesson(fonts);
    if (!lesson.empty() && !door_canread(lesson))
        door_refuse("cannot read " + lesson + ": " + std::strerror(errno));
    for (const auto& [option, file] : {std::pair{"--record", door.record}, std::pair{"--said", door.said}})
        if (!file.empty()) {
            const std::string why = launch_unwritable(file);
            if (!why.empty())
                door_refuse(std::string(option) + " " + file + ": cannot write it: " + why);
        }
    p.program = program;
    needprogram(p.program);
    p.data = datadir(s);
    p.enter = true;
    p.pace = door.pace >= 0 ? door.pace : s.pace;
    p.args.insert(p.args.end(), {"--data", "."});
}

// The plan of each command, after the font pair every program is told of:
// the game's menu, a drill or the day's challenge: the window program (or
// ZINDRAKO_PROGRAM), which reads the player and the class word of the
// settings itself, asked for the drill or the challenge by its flag.
void plangame(launch_plan& p, const std::string& programs, const std::string& fonts, const pf_settings& s)
{
    const std::string program = launch_env("ZINDRAKO_PROGRAM");
    planplaying(p, door_absolute(program.empty() ? door_programfile(programs, "quorvel") : program), fonts, s);
    if (door.command == door_drill && !door.drill)
        p.args.push_back("--drill");
    if (door.command == door_challenge && !door.challenge)
        p.args.push_back("--challenge");
    p.args.insert(p.args.end(), door.passed.begin(), door.passed.end());
    p.name = door.name;
}

// The replay: in a scratch copy unless --data names the folder.
void planreplay(launch_plan& p, const std::string& programs, const std::string& fonts, const pf_settings& s)
{
    settingsplayer(p, s);
    settingsclass(p, s);
    if (!door.script.empty() && !door_canread(door.script))
        door_refuse("cannot read " + door.script + ": " + std::strerror(errno));
    planplaying(p, door_programfile(programs, "quorvel-replay"), fonts, s);
    p.scratch = door.data.empty();
    p.args.insert(p.args.end(), door.passed.begin(), door.passed.end());
    p.name = door.name + " replay";
}

void planfigures(launch_plan& p, const std::string& programs, const std::string&, const pf_settings& s)
{
    settingsplayer(p, s);
    planstats(p, programs, s, "stats");
}

// The class report: its word first; it ranks the challenge of the class
// word set.
void planclass(launch_plan& p, const std::string& programs, const std::string&, const pf_settings& s)
{
    p.args.insert(p.args.begin(), "class");
    settingsclass(p, s);
    planstats(p, programs, s, "class");
}

// The class on the network, given the browser build to serve.
void planserve(launch_plan& p, const std::string& programs, const std::string& fonts, const pf_settings& s)
{
    p.program = door_programfile(programs, "quorvel-serve");
    needprogram(p.program);
    p.data = datadir(s);
    p.args.insert(p.args.end(), {"--data", p.data});
    if (door.site.empty())
        p.args.insert(p.args.end(), {"--site", findsite(fonts)});
    p.args.insert(p.args.end(), door.passed.begin(), door.passed.end());
    p.name = door.name + " serve";
}

}  // namespace

std::string launch_env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

launch_plan launch_planned(const std::string& programs, const std::string& fonts, const pf_settings& settings)
{
    launch_plan p;
    p.args = {"--fonts", fonts};
    switch (door.command) {
    case door_replaying: planreplay(p, programs, fonts, settings); break;
    case door_figures: planfigures(p, programs, fonts, settings); break;
    case door_classreport: planclass(p, programs, fonts, settings); break;
    case door_serving: planserve(p, programs, fonts, settings); break;
    default: plangame(p, programs, fonts, settings);  // the menu, a drill, the challenge
    }
    return p;
}
