// zindrako, the command players run: it reads the command line (the same
// reader as every program's), finds the data directory, makes it, and runs
// the program of the command there: the game (quorvel), its drill, the
// replay (quorvel-replay, in a scratch copy of the data directory unless
// --data names one, with its own private data folder there), the figures (quorvel-stats) or
// the class on the network (quorvel-serve). The programs and the
// installed font pair are found from its own directory; the fonts are read
// where they are installed (--fonts), never copied.
#include "launcher/launcher.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/settings.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The launcher's own directory.
std::string here()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return ".";
    self[n] = 0;
    std::string dir = self;
    return dir.substr(0, std::max<size_t>(dir.rfind('/'), 1));
}

// The installed directory `rel` from the launcher's, or the launcher's own
// when that does not hold `file` (a build tree, where all lie together).
std::string beside(const std::string& variable, const char* rel, const char* file)
{
    if (!env(variable.c_str()).empty())
        return door_absolute(env(variable.c_str()));
    const std::string installed = here() + "/" + rel;
    if (access((installed + "/" + file).c_str(), F_OK) == 0 || access((here() + "/" + file).c_str(), F_OK) != 0)
        return installed;
    return here();
}

// The data directory: --data, ZINDRAKO_DATA, the settings file's data =,
// else ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako.
std::string datadir(const pf_settings& s)
{
    if (!door.data.empty())
        return door.data;
    if (!env("ZINDRAKO_DATA").empty())
        return door_absolute(env("ZINDRAKO_DATA"));
    const std::string home = env("HOME");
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

[[noreturn]] void run(const std::string& program, const std::string& name, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string zero = name;
    argv.push_back(zero.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stderr);
    execv(program.c_str(), argv.data());
    door_fail("cannot run " + program + ": " + std::strerror(errno));
}

pid_t child = 0;
void pass(int sig)
{
    if (child > 0)
        kill(child, sig);
}

// Runs the replay in its scratch copy and waits for it, then removes the
// copy, also after a signal, unless --keep asks to keep it for the player
// to look at (a replay refused before it starts, status 2, keeps none).
// Ends with the replay's status.
[[noreturn]] void runinscratch(const std::string& program, const std::string& name,
                               const std::vector<std::string>& args, const std::string& scratch)
{
    std::fflush(stderr);
    const int passed[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : passed)
        std::signal(sig, pass);
    child = fork();
    if (child < 0)
        door_fail(std::string("cannot run the replay: ") + std::strerror(errno));
    if (child == 0) {
        for (int sig : passed)
            std::signal(sig, SIG_DFL);
        run(program, name, args);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            door_fail(std::string("lost the replay: ") + std::strerror(errno));
    if (!door.keep || (WIFEXITED(status) && WEXITSTATUS(status) == 2))
        dropscratch(scratch);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    door_read(door_zindrako, argc, argv);
    const std::string programs = beside("ZINDRAKO_PROGRAMS", ZINDRAKO_PROGRAMS_FROM_GAMES, "quorvel-replay");
    const std::string fonts =
        door.fonts.empty() ? beside("ZINDRAKO_FONTS", ZINDRAKO_FONTS_FROM_GAMES, "QUORFONT.BMP") : door.fonts;
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        if (access((fonts + "/" + f).c_str(), R_OK) != 0)
            door_fail("the font file " + fonts + "/" + f + " is missing; reinstall the game");
    // What the settings say is told once: by the game when zindrako starts
    // it, which reads them too, else here.
    const bool game = door.command == door_play || door.command == door_drill || door.command == door_challenge;
    pf_settings settings;
    pf_readsettings(pf_settingspath(), settings, !game);
    // A lesson named without a folder and missing here is looked for among
    // the installed lessons, as their own first lines tell to start them.
    std::string lesson = door.lesson;
    if (!door.lessonas.empty() && door.lessonas.find('/') == std::string::npos &&
        access(door.lesson.c_str(), F_OK) != 0) {
        const std::string installed = fonts + "/lessons/" + door.lessonas;
        if (access(installed.c_str(), R_OK) == 0) {
            lesson = installed;
            for (size_t k = 0; k + 1 < door.passed.size(); k++)
                if (door.passed[k] == "--lesson" && door.passed[k + 1] == door.lesson)
                    door.passed[k + 1] = installed;
        }
    }

    // The window program reads the player and the class word of the
    // settings itself; the others are given them.
    std::vector<std::string> args = {"--fonts", fonts};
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
        needprogram(programs + "/quorvel-stats");
        if (command == door_classreport)
            args.insert(args.begin(), "class");
        args.insert(args.end(), {"--data", datadir(settings)});
        args.insert(args.end(), door.passed.begin(), door.passed.end());
        run(programs + "/quorvel-stats", door.name + (command == door_classreport ? " class" : " stats"), args);
    }

    if (command == door_serving) {
        // The browser build: --site, ZINDRAKO_SITE, else the one installed
        // beside the font pair.
        needprogram(programs + "/quorvel-serve");
        const std::string data = datadir(settings);
        makedata(data);
        args.insert(args.end(), {"--data", data});
        if (door.site.empty())
            args.insert(args.end(), {"--site", env("ZINDRAKO_SITE").empty() ? fonts + "/site"
                                                                            : door_absolute(env("ZINDRAKO_SITE"))});
        args.insert(args.end(), door.passed.begin(), door.passed.end());
        run(programs + "/quorvel-serve", door.name + " serve", args);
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
    const std::string program =
        replaying ? programs + "/quorvel-replay"
                  : door_absolute(env("ZINDRAKO_PROGRAM").empty() ? programs + "/quorvel" : env("ZINDRAKO_PROGRAM"));
    needprogram(program);
    const std::string data = datadir(settings);
    const std::string played = replaying && door.data.empty() ? scratchcopy(data) : data;
    if (played == data)
        makedata(data);
    // What is played where, in one line. A drill or a challenge never
    // touches the score tables: it tells of the journal; a lesson takes
    // nothing from it; nor does a game at another pace (the command line's,
    // else the setting's, as the game takes it).
    const std::string journal = data + "/QUORVEL.CSV";
    const int pace = door.pace >= 0 ? door.pace : settings.pace;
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
    // A replay in a scratch copy keeps its outbox there as well, never
    // reading or writing the player's.
    if (replaying && played != data && setenv("XDG_DATA_HOME", (played + "/.private").c_str(), 1) != 0)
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
    if (access(".", W_OK | X_OK) != 0)
        door_fail("cannot write to the data directory " + played);
    args.insert(args.end(), {"--data", "."});
    if (command == door_drill && !door.drill)
        args.push_back("--drill");
    if (command == door_challenge && !door.challenge)
        args.push_back("--challenge");
    args.insert(args.end(), door.passed.begin(), door.passed.end());
    if (played != data)
        runinscratch(program, door.name + " replay", args, played);
    run(program, door.name + (replaying ? " replay" : ""), args);
}
