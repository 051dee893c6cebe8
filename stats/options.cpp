// The stats program's options: rows of door's kind, read by door's steps.
#include "stats/options.h"

// Holds the options of the stats program and the table that fills them. Each row ties an option to
// one command and to a member of statsline, or to journal, which appends to a list. The other
// functions reset that object, take further journal files, and refuse combinations that contradict
// each other.
stats_line statsline;

namespace {

using enum door_kind;

void journal(const std::string&, const std::string& kept) { statsline.journals.push_back(kept); }

// --csv stands twice, told apart by its command: with door_figures it takes a word into csv, with
// door_classreport it is a flag that sets ascsv.
const door_option rows[] = {
    {"--last", "", flag, door_figures, "the last game, problem by problem, mistakes marked", nullptr, &statsline.last},
    {"--plot", "FILE.png", path, door_figures, "a chart of the scores over time, for each game", &statsline.plot},
    {"--csv", "tables|journal", choice, door_figures, "the score tables or the finished games as CSV", &statsline.csv},
    {"--all", "", flag, door_figures, "the games of every player in the journal", nullptr, &statsline.all},
    {"--csv", "", flag, door_classreport, "the class report as CSV, for a spreadsheet", nullptr, &statsline.ascsv},
    {"--html", "FILE", path, door_classreport, "the class report as one page for a browser", &statsline.html},
    {"--journal", "FILE", path, door_classreport,
     "add the journal FILE a browser downloaded (FILE... for several); a line\n"
     "                    held already counts once",
     nullptr, nullptr, journal},
};

// Assigned in place, since the rows point at members of this very object.
void begin() { statsline = stats_line(); }

// After --journal FILE, each argument that is no option is one more journal.
bool loose(const std::string& a)
{
    if (door.command != door_classreport || statsline.journals.empty())
        return false;
    // The path is kept absolute and passed on behind its own --journal, so "--journal a b" adds a
    // pair for b.
    statsline.journals.push_back(door_absolute(a));
    door.passed.push_back("--journal");
    door.passed.push_back(statsline.journals.back());
    return true;
}

void check()
{
    if (door.command == door_figures && !statsline.csv.empty() && (statsline.last || !statsline.plot.empty()))
        door_refuse("--csv writes CSV alone: leave out --last and --plot");
    if (door.command == door_classreport && statsline.ascsv && !statsline.html.empty())
        door_refuse("--csv and --html are two forms of the report: give one");
}

}  // namespace

const door_own statsoptions = {rows, begin, loose, check};
