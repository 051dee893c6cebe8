// What zindrako runs, from its command line and the settings: the program,
// its arguments and the data directory it plays in, with every refusal
// that can be told before anything is made or said.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
    const std::string home = launch_env("HOME");
    if (!s.data.empty()) {
        if (s.data[0] == '/')
            return s.data;
        return home + "/" + (s.data.rfind("~/", 0) == 0 ? s.data.substr(2) : s.data);
    }
    const std::string base = door_privatefolder();
    if (base.empty())
        door_fail("no data directory: neither XDG_DATA_HOME nor HOME is set");
    return base + "/zindrako";
}

void needprogram(const std::string& program)
{
    if (access(program.c_str(), X_OK) != 0)
        door_fail("the game program " + program + " is missing");
}

// Why the file `path` cannot be written where it is, or "" when it can:
// its folder a writable directory, the path itself no directory. Nothing
// is made to find out.
std::string unwritable(const std::string& path)
{
    const std::string folder = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    // A link at the name in a folder that is not the player's own is never
    // written through (pf_startfile refuses it in the game as well).
    bool foreign = false;
    const int dir = door_openfolder(folder, foreign);
    struct stat d, l;
    const bool planted = dir >= 0 && fstat(dir, &d) == 0 && !door_ownfolder(d, foreign) &&
                         fstatat(dir, path.substr(path.rfind('/') + 1).c_str(), &l, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISLNK(l.st_mode);
    if (dir >= 0)
        close(dir);
    if (planted)
        return "it is a symbolic link in a folder other users may write";
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? "it is a directory" : access(path.c_str(), W_OK) != 0 ? std::strerror(errno) : "";
    if (stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a directory";
    return access(folder.c_str(), W_OK | X_OK) != 0 ? std::strerror(errno) : "";
}

// A lesson named without a folder and missing here is looked for among
// the installed lessons, as their own first lines tell to start them: the
// lesson file to read, handed on in place of the one named.
std::string findlesson(const std::string& fonts)
{
    if (door.lessonas.empty() || door.lessonas.find('/') != std::string::npos || access(door.lesson.c_str(), F_OK) == 0)
        return door.lesson;
    const std::string installed = fonts + "/lessons/" + door.lessonas;
    if (access(installed.c_str(), R_OK) != 0)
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
        if (access((site + "/index.html").c_str(), R_OK) == 0)
            return site;
    door_fail("no browser build to serve: build it with ./play.sh web, or name one with --site DIR");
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
    const std::string lesson = findlesson(fonts);

    // The window program reads the player and the class word of the
    // settings itself; the others are given them.
    std::vector<std::string>& args = p.args;
    args = {"--fonts", fonts};
    const unsigned command = door.command;
    if (command == door_replaying || command == door_figures) {
        if (door.player.empty() && !settings.player.empty())
            args.insert(args.end(), {"--player", settings.player});
        if (command == door_replaying && door.classword.empty() && !settings.classword.empty())
            args.insert(args.end(), {"--class", settings.classword});
    }
    // The class report ranks the challenge of the class word set.
    if (command == door_classreport && door.classword.empty() && !settings.classword.empty())
        args.insert(args.end(), {"--class", settings.classword});
    if (command == door_figures || command == door_classreport) {
        p.program = programs + "/quorvel-stats";
        needprogram(p.program);
        if (command == door_classreport)
            args.insert(args.begin(), "class");
        args.insert(args.end(), {"--data", datadir(settings)});
        args.insert(args.end(), door.passed.begin(), door.passed.end());
        p.name = door.name + (command == door_classreport ? " class" : " stats");
        return p;
    }

    if (command == door_serving) {
        p.program = programs + "/quorvel-serve";
        needprogram(p.program);
        p.data = datadir(settings);
        args.insert(args.end(), {"--data", p.data});
        if (door.site.empty())
            args.insert(args.end(), {"--site", findsite(fonts)});
        args.insert(args.end(), door.passed.begin(), door.passed.end());
        p.name = door.name + " serve";
        return p;
    }

    const bool replaying = command == door_replaying;
    if (replaying && !door.script.empty() && access(door.script.c_str(), R_OK) != 0)
        door_refuse("cannot read " + door.script + ": " + std::strerror(errno));
    if (!lesson.empty() && access(lesson.c_str(), R_OK) != 0)
        door_refuse("cannot read " + lesson + ": " + std::strerror(errno));
    for (const auto& [option, file] : {std::pair{"--record", door.record}, std::pair{"--said", door.said}})
        if (!file.empty()) {
            const std::string why = unwritable(file);
            if (!why.empty())
                door_refuse(std::string(option) + " " + file + ": cannot write it: " + why);
        }
    p.program = replaying ? programs + "/quorvel-replay"
                          : door_absolute(launch_env("ZINDRAKO_PROGRAM").empty() ? programs + "/quorvel"
                                                                                 : launch_env("ZINDRAKO_PROGRAM"));
    needprogram(p.program);
    p.data = datadir(settings);
    p.enter = true;
    p.scratch = replaying && door.data.empty();
    p.pace = door.pace >= 0 ? door.pace : settings.pace;
    args.insert(args.end(), {"--data", "."});
    if (command == door_drill && !door.drill)
        args.push_back("--drill");
    if (command == door_challenge && !door.challenge)
        args.push_back("--challenge");
    args.insert(args.end(), door.passed.begin(), door.passed.end());
    p.name = door.name + (replaying ? " replay" : "");
    return p;
}
