// The command line of every program, from one table (with the rows of a
// program's own options, door_own): which options each command takes,
// what value each wants, and the help. zindrako takes a
// command word (drill, challenge, replay, stats, class) anywhere among the
// options, before or after them, and quorvel-stats the word class first;
// the other programs run their own command and take the same options. A line that is not understood says what is wanted
// and ends with the usage and status 2, before anything else is done.
#include "platform/common/door.h"

#include "platform/common/internal.h"
#include "platform/common/scale.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The one state the reading fills and the rest of the program asks: door_begin sets it to its
// defaults, door_argument and take write into it, door_check judges it whole, and the pf_
// functions at the end read it. The rows of the options table point at its members, so it is reset
// in place.
door_line door;

namespace {

// The commands: the word that asks for each in zindrako's command line
// (empty: none, the game), the program that runs it, and what it is.
struct command {
    // One door_ bit for each row; the masks in runs and in an option's commands are made of the
    // same bits.
    unsigned bit;
    const char* word;
    const char* about;
};
// The order here is the order of the usage, the help and the messages. The game must stay first,
// since commandof falls back to the first row.
const command commands[] = {
    {door_play, "", "the game's menu"},
    {door_drill, "drill", "practise the problems the journal QUORVEL.CSV shows were missed or slow"},
    {door_challenge, "challenge", "the day's challenge: 16 problems, the same for the whole class"},
    {door_replaying, "replay",
     "the game without a window, driven by the key script SCRIPT (or standard input);\n"
     "                    zindrako replays in a scratch copy of the data directory"},
    {door_figures, "stats", "what the journal and the score file tell of your games"},
    {door_classreport, "class", "the players of a class folder side by side, and the day's challenge ranked"},
    {door_serving, "serve",
     "the class on the network: the browser build served, the pupils' answers and scores\n"
     "                    kept in the data directory, the teacher's page live"},
};

// The commands each program runs.
const unsigned runs[] = {
    door_play | door_drill | door_challenge | door_replaying | door_figures | door_classreport | door_serving,
    door_play | door_drill | door_challenge, door_replaying, door_figures | door_classreport, door_serving};

using option = door_option;
using enum door_kind;

// Marks of an option.
enum : unsigned {
    // Read by take alone: an option with this mark is stored but left out of door.passed.
    kept = 1,    // not handed on to the program zindrako runs (zindrako's own)
    // Read by takes, so the option is also missing from the help and synopsis of the other
    // programs.
    scratch = 2  // zindrako's alone: the other programs make no scratch copy
};

// Declared ahead because the options table names both as answers, while their bodies read the
// table arrange builds.
void help();
void version();

// This and window write the same field, so of --fullscreen and --window the last one given holds.
void fullscreen(const std::string&, const std::string&) { door.fullscreen = 1; }
void window(const std::string&, const std::string&) { door.fullscreen = 0; }
// The path as typed is kept beside door.lesson, which take stores after door_absolute has been
// over it.
void lessonas(const std::string& typed, const std::string&) { door.lessonas = typed; }
void dataas(const std::string& typed, const std::string&) { door.dataas = typed; }

// --untimed and --time: the one clock.
void pace(const std::string& typed, const std::string&)
{
    // A pace of 0 or more means one of the two was read already, so --time x3 given twice is
    // refused just like --time x3 with --untimed.
    if (door.pace >= 0)
        door_refuse("--untimed and --time set one clock: give one of them once");
    // --untimed is a flag and comes with an empty text, which gives 0; --time x3 gives 3. take has
    // refused a bad --time before this is called.
    door.pace = typed.empty() ? 0 : door_pace(typed);
}
const unsigned games = door_play | door_drill | door_challenge;
const unsigned every = games | door_replaying | door_figures | door_classreport | door_serving;
// After the help text a row gives the string that takes the value, the bool to set, a function to
// call with the typed and the stored value, the command the option itself asks for, its marks, and
// the function that answers at once. The kinds whole, date and portnumber need no target here,
// because take writes them to door's own fields by kind, whatever the option's name.
const option options[] = {
    {"--fullscreen", "", flag, games, "start in fullscreen", nullptr, nullptr, fullscreen},
    {"--window", "", flag, games, "start in a window", nullptr, nullptr, window},
    {"--scaling", scale_choices(), choice, games,
     "smooth (even pixels, the default), sharp (whole multiples\n"
     "                    only) or nearest (plain stretch)",
     &door.scaling, nullptr},
    {"--record", "FILE", path, games, "write the session to FILE as a replay script", &door.record, nullptr},
    {"--speak", "", flag, games, "say the screen's texts through speech-dispatcher", nullptr, &door.speak},
    {"--drill", "", flag, door_drill | door_replaying, "a drill instead of the menu", nullptr, &door.drill, nullptr,
     door_drill},
    {"--lesson", "FILE", path, door_drill | door_replaying, "drill the problems of the lesson file FILE", &door.lesson,
     &door.drill, lessonas},
    {"--challenge", "", flag, door_challenge | door_replaying, "the day's challenge instead of the menu", nullptr,
     &door.challenge, nullptr, door_challenge},
    {"--class", "WORD", text, door_challenge | door_replaying | door_classreport,
     "the class word of the challenge (else the setting class =); class: the challenge it ranks", &door.classword,
     nullptr},
    {"--player", "NAME", text, games | door_replaying | door_figures,
     "the name the journal gives the answers (else the setting\n"
     "                    player = NAME, else the login name); stats: that player's games",
     &door.player, nullptr},
    {"--untimed", "", flag, games | door_replaying,
     "play without the clock: every right answer scores alike, and the\n"
     "                    game is kept apart from the high scores",
     nullptr, nullptr, pace},
    {"--time", "xN", clock, games | door_replaying,
     "the clock N times slower, x2 to x10 (x1: the game's own), kept\n"
     "                    apart from the high scores like --untimed",
     nullptr, nullptr, pace},
    {"--palette", "standard|contrast", choice, games | door_replaying,
     "contrast: every text at 7:1 or more against its background", &door.palette, nullptr},
    {"--seed", "N", whole, door_replaying, "the seed of the problems, 0 to 4294967295 (else 1)", nullptr, nullptr},
    {"--date", "YYYY-MM-DD", date, door_replaying | door_classreport,
     "the day the replay is played on; the day whose challenge the class report ranks", nullptr, nullptr},
    {"--shots", "DIR", path, door_replaying, "where shot:NAME writes NAME.png (else the data directory)", &door.shots,
     nullptr},
    {"--keep", "", flag, door_replaying, "keep the scratch copy the replay played in (else removed at its end)",
     nullptr, &door.keep, nullptr, 0, kept | scratch},
    {"--said", "FILE", path, door_replaying, "write the texts the game would say to FILE, one a line", &door.said,
     nullptr},
    {"--port", "N", portnumber, door_serving, "the port to listen on, 0 to 65535 (else 8080; 0: any free one)", nullptr,
     nullptr},
    {"--bind", "ADDR", text, door_serving, "listen on this address only (else on every address of the machine)",
     &door.bind, nullptr},
    {"--cert", "FILE", path, door_serving, "HTTPS with this certificate (PEM), with --key", &door.cert, nullptr},
    {"--key", "FILE", path, door_serving, "the private key (PEM) of --cert", &door.key, nullptr},
    {"--site", "DIR", path, door_serving, "the browser build to serve (else the installed one)", &door.site, nullptr},
    {"--data", "DIR", path, every, "the data directory: the scores, the journal, the screenshots", &door.data, nullptr,
     dataas, 0, kept},
    {"--fonts", "DIR", path, every, "the directory of the font pair QUORFONT.BMP and QUORFONT.BMX", &door.fonts,
     nullptr, nullptr, 0, kept},
    {"--help", "", flag, every, "this text", nullptr, nullptr, nullptr, 0, 0, help},
    {"--version", "", flag, every, "the version", nullptr, nullptr, nullptr, 0, 0, version},
};

// The options of the program in the order shown: door's, with the
// program's own where their commands stand; and those own.
std::vector<const option*> table;
// Null when the program brings no options of its own; each use tests it first.
const door_own* own = nullptr;

// The table of the program: door's rows with its own, which stand before
// the first of door's that no command up to the last of theirs takes.
void arrange(const door_own* theirs)
{
    // Kept as a pointer, and the table points into its rows, so what the program hands over must
    // live as long as the table is used.
    own = theirs;
    table.clear();
    const std::span<const option> mine = own ? own->rows : std::span<const option>();
    unsigned upto = 0;
    for (const option& o : mine)
        upto |= o.commands;
    // Fills in the bits below the highest one the program's rows use: if they use only binary 100,
    // the mask grows to 111.
    for (unsigned bit = 1; bit < upto; bit <<= 1)
        upto |= bit;
    // With no rows of the program's own the mask is 0, so the very first row matches and the table
    // is simply door's rows in their order.
    const option* at =
        std::find_if(std::begin(options), std::end(options), [upto](const option& o) { return !(o.commands & upto); });
    for (const option* o = std::begin(options); o != at; o++)
        table.push_back(o);
    for (const option& o : mine)
        table.push_back(&o);
    for (const option* o = at; o != std::end(options); o++)
        table.push_back(o);
}

// Whether the program takes the option for one of the commands `asked`: --keep is
// zindrako's alone, the others make no scratch copy.
bool takes(const option& o, unsigned asked)
{
    return (o.commands & asked) && (door.program == door_zindrako || !(o.marks & scratch));
}

// Never null: a bit that no row has gives the game's row.
const command* commandof(unsigned bit)
{
    for (const command& c : commands)
        if (c.bit == bit)
            return &c;
    return &commands[0];
}

// Whether the program is asked for the command by its word: zindrako's
// commands, quorvel-stats class. (quorvel is asked by a flag, --drill.)
bool worded(uint8_t program, unsigned bit)
{
    // The game's word is empty, so the middle test keeps it from counting as a command asked by
    // word.
    return (runs[program] & bit) && *commandof(bit)->word &&
           (program == door_zindrako || (program == door_stats && bit == door_classreport));
}

// How the program's name asks for a command: "zindrako drill", "quorvel --drill".
std::string asking(unsigned bit)
{
    if (worded(door.program, bit))
        return door.name + " " + commandof(bit)->word;
    // A command that quorvel has no flag for is asked by the bare name, as the game is.
    if (door.program == door_quorvel)
        return door.name + (bit == door_drill ? " --drill" : bit == door_challenge ? " --challenge" : "");
    return door.name;
}

// One line: what a command line looks like.
std::string usage()
{
    std::string words;
    // Only a program with command words gets the bracketed list; for the others words stays empty
    // and the shorter line below is used.
    for (const command& c : commands)
        if (worded(door.program, c.bit))
            words += std::string(words.empty() ? "" : " | ") + c.word;
    if (!words.empty())
        return "usage: " + door.name + " [OPTION...] [" + words + "] [OPTION...]   (" + door.name + " --help)\n";
    return "usage: " + door.name + " [OPTION...]" + (door.program == door_replay ? " [SCRIPT]" : "") + "   (" +
           door.name + " --help)\n";
}

// The options of each command, wrapped.
std::string synopsis()
{
    // Each command the program runs starts a line of its own, and the table is walked once for
    // each, so an option that several commands take is shown under each of them.
    std::string all;
    for (const command& c : commands) {
        if (!(runs[door.program] & c.bit))
            continue;
        const std::string head = "  " + asking(c.bit);
        std::string line = head;
        auto put = [&](const std::string& token) {
            // A token that would bring the line past 100 characters starts a new one, indented by
            // the width of the head so that the options stay in a column. Tokens are never split.
            if (line.size() + token.size() > 100) {
                all += line + "\n";
                line = std::string(head.size(), ' ');
            }
            line += token;
        };
        // Left out are the options that only answer (--help, --version) and the one that asks for
        // this very command: quorvel's drill line begins with "quorvel --drill" already.
        for (const option* o : table)
            if (takes(*o, c.bit) && !o->answer && o->asks != c.bit)
                put(std::string(" [") + o->name + (*o->value ? " " : "") + o->value + "]");
        if (c.bit == door_replaying)
            put(" [SCRIPT]");
        all += line + "\n";
    }
    return all;
}

void help()
{
    std::fputs(usage().c_str(), stdout);
    std::printf("ZINDRAKO, a timed mental-arithmetic game.\n%s", synopsis().c_str());
    // Only zindrako lists the game itself as a command.
    for (const command& c : commands)
        if ((runs[door.program] & c.bit) && (door.program == door_zindrako || c.bit != door_play)) {
            const std::string head = worded(door.program, c.bit) ? c.word : asking(c.bit);
            std::printf("  %-17s %s\n", head.c_str(), c.about);
        }
    for (const option* o : table)
        if (takes(*o, runs[door.program])) {
            // A choice is shown as MODE, its values being too long for the column of 17
            // characters; the other kinds show the name of their value.
            const std::string head = std::string(o->name) +
                                     (o->how == choice ? " MODE"
                                      : *o->value      ? " "
                                                       : "") +
                                     (o->how == choice ? "" : o->value);
            std::printf("  %-17s %s\n", head.c_str(), o->help);
        }
    if (runs[door.program] & games)
        std::printf("Keys beside the game's: Alt+Enter or F11 fullscreen, F12 a screenshot into\n"
                    "screenshots/. Settings are kept in ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf.\n");
    pf_exit(0);
}

void version()
{
    std::printf("%s (ZINDRAKO) %s\n", door.name.c_str(), ZINDRAKO_VERSION);
    pf_exit(0);
}

// The commands that take an option, for a message: "zindrako and zindrako drill".
std::string takers(const option& o)
{
    // Empty when no command of this program takes the option, which door_check tells apart in its
    // message.
    std::string list;
    // The takers are counted first so that the second pass knows the last one: three of them read
    // "a, b and c", two "a and b".
    int n = 0, k = 0;
    for (const command& c : commands)
        n += takes(o, runs[door.program] & c.bit);
    for (const command& c : commands)
        if (takes(o, runs[door.program] & c.bit)) {
            list += (k == 0 ? "" : k == n - 1 ? " and " : ", ") + asking(c.bit);
            k++;
        }
    return list;
}

bool among(const std::string& v, const char* choices)
{
    // Bars around both the list and the value make only whole words match: "con" is not found in
    // "|standard|contrast|". A value with a bar in it is refused, or "standard|contrast" itself
    // would pass.
    const std::string all = std::string("|") + choices + "|";
    return !v.empty() && v.find('|') == std::string::npos && all.find("|" + v + "|") != std::string::npos;
}

// Takes one option with its value; false when the value is not one it takes.
bool take(const option& o, const std::string& v)
{
    // The tests of the value come before the row's targets are written and before anything is
    // added to door.passed, so a refused value reaches neither.
    if ((o.how == path || o.how == text) && v.empty())
        return false;
    if (o.how == choice && !among(v, o.value))
        return false;
    // --seed has no target in its row; the number goes to door.seed, and seeded tells a given seed
    // from the default.
    if (o.how == whole) {
        if (!door_seed(v, &door.seed))
            return false;
        door.seeded = true;
    }
    if (o.how == date) {
        if (!door_date(v, &door.year, &door.month, &door.day))
            return false;
        door.dated = true;
    }
    if (o.how == portnumber) {
        int64_t n;
        if (!pf_wholenumber(v, 0, 65535, &n))
            return false;
        door.port = int32_t(n);
    }
    // door_pace gives 0 for "untimed" and -1 for what it cannot read, so --time takes neither:
    // only x1 to x10 pass.
    if (o.how == clock && door_pace(v) < 1)
        return false;
    // A path goes through door_absolute before it is stored and handed on, so that it does not
    // hang on the directory the program is in later.
    const std::string value = o.how == path ? door_absolute(v) : v;
    if (o.to)
        *o.to = value;
    if (o.on)
        *o.on = true;
    if (o.also)
        o.also(v, value);
    // The line for the program run next is gathered as name and value in two arguments, so
    // --time=x3 is handed on as --time and x3. A flag adds its name alone.
    if (!(o.marks & kept)) {
        door.passed.push_back(o.name);
        if (o.how != flag)
            door.passed.push_back(value);
    }
    return true;
}

// What an option wants, for a message.
std::string wanted(const option& o)
{
    switch (o.how) {
    case choice: {
        std::string v = o.value;
        // The last bar becomes "or" and the bars left become commas: "a|b|c" reads "a, b or c".
        // The list must hold at least two choices, since the split is made at a bar.
        const size_t bar = v.rfind('|');
        v = v.substr(0, bar) + " or " + v.substr(bar + 1);
        for (size_t at; (at = v.find('|')) != std::string::npos;)
            v.replace(at, 1, ", ");
        return v;
    }
    case whole: return "a whole number from 0 to 4294967295";
    case portnumber: return "a port, 0 to 65535";
    case date: return "a date, YYYY-MM-DD";
    case clock: return "x2 to x10 (or x1)";
    // For paths and texts the placeholder of the help decides the words, so a new placeholder not
    // listed here is called a file name.
    default:
        return std::strcmp(o.value, "DIR") == 0    ? "a directory"
               : std::strcmp(o.value, "NAME") == 0 ? "a name"
               : std::strcmp(o.value, "WORD") == 0 ? "a word"
               : std::strcmp(o.value, "ADDR") == 0 ? "an address"
                                                   : "a file name";
    }
}

// The option of that name, the command's own where two commands give one
// name to different options.
const option* named(const std::string& name)
{
    // The first row of that name is the fallback when none belongs to the current command;
    // door_check then has an option to name in its refusal. The answer depends on door.command,
    // which may change while the arguments are read.
    const option* any = nullptr;
    for (const option* o : table)
        if (name == o->name) {
            if (o->commands & door.command)
                return o;
            any = any ? any : o;
        }
    return any;
}

// door_check judges these once the whole line is read. They point into door's rows or the
// program's own.
std::vector<const option*> seen;  // the options read, in order

// An argument that is no option: the script of a replay, or what the
// program's own options take.
void loose(const std::string& a)
{
    // The program's own taker is asked first, and true from it means the argument is used up.
    if (own && own->loose && own->loose(a))
        return;
    if (door.command != door_replaying)
        door_refuse("unexpected argument " + a +
                    (door.program == door_zindrako
                         ? ": a command (drill, challenge, replay, stats, class, serve) comes before it"
                         : ""));
    if (!door.script.empty())
        door_refuse("one script only, not " + a + " too");
    door.script = door_absolute(a);
    door.passed.push_back(door.script);
}

}  // namespace

// 0 is no clock, 1 to 10 how many times slower it runs, -1 a text that is neither: "x3" gives 3,
// while "x", "3" and "x11" give -1.
int16_t door_pace(const std::string& value)
{
    int64_t n;
    if (value == "untimed")
        return 0;
    if (value.size() < 2 || value[0] != 'x' || !pf_wholenumber(value.substr(1), 1, 10, &n))
        return -1;
    return int16_t(n);
}

// *seed is left as it was when the text is refused.
bool door_seed(const std::string& value, uint32_t* seed)
{
    int64_t n;
    if (!pf_wholenumber(value, 0, 0xffffffffLL, &n))
        return false;
    *seed = uint32_t(n);
    return true;
}

bool door_date(const std::string& s, int16_t* year, uint8_t* month, uint8_t* day)
{
    int64_t y, m, d;
    // The length and the dashes fix where the fields lie before they are cut out. A dash at the
    // start of the month or the day is refused too, so "2024--1-05", ten characters long, does not
    // pass.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || s[5] == '-' || s[8] == '-' ||
        !pf_wholenumber(s.substr(0, 4), 1000, 9999, &y) || !pf_wholenumber(s.substr(5, 2), 1, 12, &m) ||
        !pf_wholenumber(s.substr(8, 2), 1, 31, &d))
        return false;
    static const uint8_t monthdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gains a day in a leap year: 2024-02-29 passes as 29 is not above 28 + 1, 2023-02-29
    // fails. By the century rule 2000 is a leap year and 1900 is not. The results are written only
    // after this, so a refused date changes none of them.
    if (d > monthdays[m - 1] + (m == 2 && leap))
        return false;
    *year = int16_t(y);
    *month = uint8_t(m);
    *day = uint8_t(d);
    return true;
}

// For a line that was not understood, hence the usage and status 2. On Windows launch_inscratch
// goes by that status: it removes the scratch copy after a 2 even when --keep was given.
void door_refuse(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n%s", door.name.c_str(), why.c_str(), usage().c_str());
    pf_exit(2);
}

// For a failure that is not the command line's fault: no usage, and status 1.
void door_fail(const std::string& why)
{
    pf_failln((door.name + ": " + why).c_str());
    pf_exit(1);
}

void door_begin(uint8_t program, const char* argv0, const door_own* theirs)
{
    // Everything an earlier reading left is dropped first. The program's own begin runs after this
    // reset, so what it puts into door stays, except the program, name and command, which are set
    // below it.
    door = door_line();
    seen.clear();
    arrange(theirs);
    if (own && own->begin)
        own->begin();
    door.program = program;
    // In the order of the program numbers, the same that index runs; a new program needs its place
    // in both.
    const char* const names[] = {"zindrako", "quorvel", "quorvel-replay", "quorvel-stats", "quorvel-serve"};
    door.name = door_nameof(argv0 && *argv0 ? argv0 : names[program]);
    // The starting command. A command word, or --drill or --challenge, may replace it later.
    door.command = program == door_replay  ? door_replaying
                   : program == door_stats ? door_figures
                   : program == door_serve ? door_serving
                                           : door_play;
}

// Finds the command word before any option is taken, and gives its index in argv, or 0 when there
// is none; index 0 is the program's name and so never a command.
int door_commandword(int argc, char** argv)
{
    if (door.program != door_zindrako && door.program != door_stats)
        return 0;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const option* o = named(a);
        if (a.size() > 1 && a[0] == '-') {
            // The value after an option is stepped over so that it is not taken for a command: in
            // "zindrako --player drill stats" the command is stats. A flag has no value to skip,
            // and one joined by = is in the same argument.
            i += o && o->how != flag && a.find('=') == std::string::npos;
            continue;
        }
        for (const command& c : commands)
            if (a == c.word && worded(door.program, c.bit)) {
                door.command = c.bit;
                return i;
            }
        // quorvel-stats stops at the first word that is not class and leaves it to door_argument.
        if (door.program == door_stats)
            return 0;
        door_refuse("unknown command " + a +
                    ": the commands are drill, challenge, replay, stats, class and serve, with options before or after "
                    "them");
    }
    return 0;
}

// Takes the argument at i, with its value when that is the next one, and gives the index of the
// last one used, from which door_read goes on.
int door_argument(int argc, char** argv, int i)
{
    std::string a = argv[i];
    // A lone "-" counts as a plain argument, not as an option.
    if (a.size() < 2 || a[0] != '-') {
        loose(a);
        return i;
    }
    std::string value;
    bool valued = false;
    const size_t eq = a.find('=');
    // The split is at the first =, so the value may hold more of them. Only names with two dashes
    // are split.
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = a.substr(eq + 1);
        a.resize(eq);
        valued = true;
    }
    const option* o = named(a == "-h" ? "--help" : a);
    if (!o)
        door_refuse("unknown option " + a);
    if (o->how == flag && valued)
        door_refuse(a + " takes no value");
    if (o->how != flag && !valued) {
        // An empty argument counts as no value. One given as --player= gets past here and is
        // refused by take.
        if (i + 1 >= argc || !*argv[i + 1])
            door_refuse(a + " needs " + wanted(*o));
        value = argv[++i];
    }
    // Answered where it stands, so mistakes later in the line are not looked at.
    if (o->answer)
        o->answer();
    if (!take(*o, value))
        door_refuse(a + " takes " + wanted(*o) + ", not " + (value.empty() ? "nothing" : value));
    if (door.drill && door.challenge)
        door_refuse("--challenge and --drill are two ways of play: give one");
    // Only the game is turned into a drill or challenge. A replay with --drill stays a replay, and
    // pf_drill tells the rest. --lesson sets door.drill too, so it also asks for the drill.
    if (door.command == door_play && (door.drill || door.challenge))
        door.command = door.drill ? door_drill : door_challenge;
    seen.push_back(o);
    return i;
}

// Has to wait for the last argument, since a later --drill may still change the command an earlier
// option is judged by.
void door_check()
{
    // Options that go together only one way.
    if (own && own->check)
        own->check();
    if (door.cert.empty() != door.key.empty())
        door_refuse("--cert and --key go together: HTTPS needs both");
    // Each option belongs to the commands that take it.
    for (const option* o : seen)
        if (!takes(*o, door.command)) {
            const std::string takes = takers(*o);
            // An option that none of this program's commands take gets the short message: quorvel
            // given --port 80 says only that it is no option of quorvel.
            door_refuse(std::string(o->name) + " is no option of " + asking(door.command) +
                        (takes.empty() ? "" : ": it is one of " + takes));
        }
}

// The steps build on each other: door_begin makes the table that door_commandword looks options up
// in, and the command found there steers how door_argument reads the rest.
void door_read(uint8_t program, int argc, char** argv, const door_own* theirs)
{
    door_native(argc, argv);
    door_begin(program, argc > 0 ? argv[0] : nullptr, theirs);
    const int word = door_commandword(argc, argv);
    for (int i = 1; i < argc; i++)
        if (i != word)
            i = door_argument(argc, argv, i);
    door_check();
}

// A pace not given is negative and counts as the game's own clock, 1; an untimed game gives 0, so
// callers must not divide by it untested.
int16_t pf_pace() { return door.pace < 0 ? 1 : door.pace; }

// Both are asked because a replayed drill has the flag while its command is still the replay.
bool pf_drill() { return door.drill || door.command == door_drill; }

bool pf_challenge() { return door.challenge || door.command == door_challenge; }

// Only these two options are known here; others give an empty text. The pointer is into door and
// holds until that string changes.
const char* pf_given(const char* option)
{
    const std::string o = option;
    return o == "--player" ? door.player.c_str() : o == "--class" ? door.classword.c_str() : "";
}

const char* pf_program() { return door.name.c_str(); }

const char* pf_lessonfile() { return door.lesson.empty() ? nullptr : door.lesson.c_str(); }

const char* pf_fontfile(const char* name)
{
    // One string serves all calls, so a path given here holds only until the next call; a caller
    // that needs two at once must copy the first. Without --fonts the caller's own name comes
    // back.
    static std::string path;
    if (door.fonts.empty())
        return name;
    path = door.fonts + "/" + name;
    return path.c_str();
}
