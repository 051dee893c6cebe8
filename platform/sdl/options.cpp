// The command line of the window program. Without options it runs as it
// always has: the game in the current directory, with the remembered
// window.
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <cstdio>
#include <cstring>

namespace {
// Walks argv once from left to right and writes what it finds into the caller's sdl_commandline. A
// field whose option is absent keeps what the caller put there, and a repeated option's last value
// wins. Help and version end the program with status 0 as soon as they are met, a bad argument
// with status 2, so later arguments are then not looked at.
const char* const usageline =
    "usage: %s [--fullscreen | --window] [--scaling smooth|sharp|nearest] [--data DIR] [--record FILE]\n"
    "       [--drill [--lesson FILE] | --challenge] [--player NAME] [--class WORD]\n";

// It does not return, so callers need no error path after it. The format puts nothing between why
// and what: why brings its own trailing space.
[[noreturn]] void usage(const char* program, const char* why, const char* what)
{
    std::fprintf(stderr, "%s: %s%s\n", program, why, what);
    std::fprintf(stderr, usageline, program);
    pf_exit(2);
}

void help(const char* program)
{
    std::printf(usageline, program);
    // This text is itself the printf format, so a percent sign added here must be doubled.
    std::printf("ZINDRAKO, a timed mental-arithmetic game.\n"
                "  --fullscreen      start in fullscreen\n"
                "  --window          start in a window\n"
                "  --scaling MODE    smooth (even pixels, the default), sharp (whole multiples\n"
                "                    only) or nearest (plain stretch)\n"
                "  --data DIR        keep the scores in DIR (the font pair must be there)\n"
                "  --record FILE     write the session to FILE as a replay script\n"
                "  --drill           instead of the menu, practise the problems the journal\n"
                "                    QUORVEL.CSV shows were missed or slow\n"
                "  --lesson FILE     instead, the problems of the lesson file FILE\n"
                "  --challenge       instead, the day's 16 problems, the same for the whole class\n"
                "  --player NAME     the name the journal gives the answers (else the setting\n"
                "                    player = NAME, else the login name)\n"
                "  --class WORD      the class word of the challenge (else the setting class =)\n"
                "  --help, --version\n"
                "Keys beside the game's: Alt+Enter or F11 fullscreen, F12 a screenshot into\n"
                "screenshots/. Settings are kept in ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf.\n");
}
}  // namespace

void sdl_options(int argc, char** argv, sdl_commandline& o)
{
    // The part after the last slash: "/usr/bin/abc" gives "abc". Without a slash strrchr gives
    // null and the next line takes argv[0] whole.
    const char* program = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    program = program ? program + 1 : argc > 0 && argv[0] ? argv[0] : "quorvel";
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // Captures i by reference, so that ++i also moves the loop past the value. An empty value
        // counts as missing, but one starting with a dash is taken.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc || !*argv[i + 1])
                usage(program, "missing value after ", a);
            return argv[++i];
        };
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            help(program);
            pf_exit(0);
        } else if (std::strcmp(a, "--version") == 0) {
            std::printf("%s (ZINDRAKO) %s\n", program, ZINDRAKO_VERSION);
            pf_exit(0);
        } else if (std::strcmp(a, "--fullscreen") == 0) {
            o.fullscreen = 1;
        } else if (std::strcmp(a, "--window") == 0) {
            // Shares its field with --fullscreen: "--fullscreen --window" leaves 0.
            o.fullscreen = 0;
        } else if (std::strcmp(a, "--scaling") == 0) {
            // Kept for the message below, since a second value() would consume another argument.
            const char* v = value();
            o.scaling = sdl_scalingnamed(v);
            if (o.scaling < 0)
                usage(program, "--scaling takes smooth, sharp or nearest, not ", v);
        } else if (std::strcmp(a, "--data") == 0) {
            o.data = value();
        } else if (std::strcmp(a, "--record") == 0) {
            o.record = value();
        } else {
            usage(program, a[0] == '-' ? "unknown option " : "unexpected argument ", a);
        }
    }
}
