// zindrako stats: the command line, the files it reads, and what it writes.
#include "platform/common/shot.h"
#include "platform/platform.h"
#include "stats/stats.h"
#include "units/vga/vga.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const usage =
    "usage: zindrako stats [--last] [--plot FILE.png] [--csv tables|journal] [--player NAME | --all]\n"
    "\n"
    "What the journal QUORVEL.CSV and the score file QUORVEL.HSC of the data\n"
    "directory tell of your games (and of lines that name no player). Without an option: for each game of the menu\n"
    "the games played and finished, the best score, the median of the last ten\n"
    "finished games and its trend against the ten before; for each kind of\n"
    "problem the answers, the share right and the median time.\n"
    "\n"
    "  --last            the last game, problem by problem, mistakes marked\n"
    "  --plot FILE.png   a chart of the scores over time, for each game\n"
    "  --csv tables      the seven score tables as CSV (table,place,name,score,date)\n"
    "  --csv journal     the finished games as CSV, one line each\n"
    "  --player NAME     the games of NAME (else yours: the login name's)\n"
    "  --all             the games of every player in the journal\n"
    "  --dir DIR         read the files in DIR (the launcher gives the data directory)\n"
    "  --fonts DIR       the font pair for the chart (else from the files' directory)\n"
    "  --help            this text\n"
    "\n"
    "Times are in ticks of the game's clock, 18.2 to the second. Lines of the\n"
    "journal that are damaged or cut short are skipped and counted on stderr.\n";

const char* const classusage = "usage: zindrako class [--csv | --html FILE] [--date YYYY-MM-DD]\n"
                               "\n"
                               "The players of the data directory's journal QUORVEL.CSV side by side: for\n"
                               "each player the games and finished games, the answers and the share right,\n"
                               "for each game of the menu the best score, the median of the last ten\n"
                               "finished games and its trend, for each kind of problem the share right and\n"
                               "the median time, the five problems missed most often and when they last\n"
                               "played; then the ranking of the day's challenge.\n"
                               "\n"
                               "  --csv               the same as CSV, for a spreadsheet\n"
                               "  --html FILE         one page for a browser: the class table, sortable by\n"
                               "                      any column, and a section per player with a chart\n"
                               "  --date YYYY-MM-DD   rank that day's challenge (else today's)\n"
                               "  --dir DIR           read the journal in DIR (the launcher gives the data\n"
                               "                      directory)\n"
                               "  --help              this text\n";

const char* program = "zindrako stats";

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    std::exit(1);
}

// Why a file cannot be read, or "" when it can; `missing` tells whether it
// is not there at all.
std::string unreadable(const std::string& path, bool* missing = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    std::string why;
    if (fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "it is a directory";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    ::close(fd);
    return why;
}

std::vector<uint8_t> readscores(const std::string& path)
{
    const std::string why = unreadable(path);
    if (!why.empty())
        fail("cannot read " + path + ": " + why);
    std::vector<uint8_t> image(60200);
    const int f = pf_open(path.c_str(), pf_read);
    const int32_t n = f >= 0 ? pf_readblock(f, image.data(), 60200) : -1;
    if (f >= 0)
        pf_close(f);
    if (n < 0)
        fail("cannot read " + path);
    if (n < 60200)
        fail(path + " is damaged: " + std::to_string(n) + " bytes, not 60200");
    return image;
}

std::string absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    if (!getcwd(here, sizeof here))
        return path;
    return path == "." ? here : std::string(here) + "/" + path;
}

// The journal of the directory; a missing or unreadable one ends the
// program, damaged and cut lines are told on standard error.
jbook readjournal(const std::string& dir)
{
    const std::string journal = dir + "/" + journalname;
    bool missing = false;
    const std::string why = unreadable(journal, &missing);
    if (!why.empty())
        fail(missing ? "no journal " + journal + " yet: the game writes it as you play"
                     : "cannot read " + journal + ": " + why);
    jbook book;
    if (jload(journal.c_str(), book) != 0)
        fail("cannot read " + journal);
    // One line tells of every line not read: damaged ones, and the last one
    // when a crash cut it short.
    auto lines = [](int32_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? " line" : " lines");
    };
    std::string skipped;
    if (book.damaged)
        skipped = lines(book.damaged, "damaged");
    if (book.cut)
        skipped += (skipped.empty() ? "" : " and ") + lines(book.cut, "cut short");
    if (!skipped.empty())
        std::fprintf(stderr, "%s: %s: %s skipped\n", program, journal.c_str(), skipped.c_str());
    return book;
}

bool dateok(const std::string& d)
{
    int64_t y, m, day;
    return d.size() == 10 && d[4] == '-' && d[7] == '-' && pf_wholenumber(d.substr(0, 4), 1000, 9999, &y) &&
           pf_wholenumber(d.substr(5, 2), 1, 12, &m) && pf_wholenumber(d.substr(8, 2), 1, 31, &day);
}

int classmain(int argc, char** argv)
{
    program = "zindrako class";
    bool csv = false;
    std::string html, dir = ".", date;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&](const char* what) {
            if (i + 1 >= argc || argv[i + 1][0] == 0)
                fail(a + " needs " + what + " (zindrako class --help)");
            return std::string(argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(classusage, stdout);
            return 0;
        } else if (a == "--csv") {
            csv = true;
        } else if (a == "--html") {
            html = value("a file name");
        } else if (a == "--date") {
            date = value("a date");
            if (!dateok(date))
                fail("--date takes YYYY-MM-DD, not " + date);
        } else if (a == "--dir") {
            dir = value("a directory");
        } else {
            fail("unknown " + std::string(a[0] == '-' ? "option " : "argument ") + a + " (zindrako class --help)");
        }
    }
    if (csv && !html.empty())
        fail("--csv and --html are two forms of the report: give one");
    if (date.empty()) {
        int16_t y;
        uint8_t m, d;
        pf_today(&y, &m, &d);
        date = isotime(y, m, d, 0, 0, 0, 0).substr(0, 10);
    }
    dir = absolute(dir);
    const jbook book = readjournal(dir);
    const std::vector<pupil> pupils = pupilsof(book.lines);
    const std::vector<game> games = gamesof(book.lines);
    if (!html.empty()) {
        const std::string page = classhtml(pupils, games, date, dir + "/" + journalname);
        if (pf_replacefile(html.c_str(), page.data(), int32_t(page.size())) != 0)
            fail("cannot write the report to " + html + ": " + std::strerror(errno));
        std::printf("Report of %d player%s written to %s\n", int(pupils.size()), pupils.size() == 1 ? "" : "s",
                    absolute(html).c_str());
    } else {
        std::fputs((csv ? classcsv(pupils, games, date) : classtext(pupils, games, date)).c_str(), stdout);
    }
    return 0;
}

void plotto(const std::string& file, const std::string& fonts, const std::vector<game>& games)
{
    if (chdir(fonts.c_str()) != 0 || initfont("QUORFONT", 0) != 0)
        fail("cannot draw the chart: the font pair QUORFONT.BMP and QUORFONT.BMX cannot be read in " + fonts);
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
    drawchart(games);
    if (writeshot(file.c_str(), pf_screen()) != 0)
        fail("cannot write the chart to " + file + ": " + std::strerror(errno));
    closefont(0);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "class") == 0)
        return classmain(argc, argv);
    bool last = false, all = false;
    std::string plot, csv, dir = ".", fonts, player;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&](const char* what) {
            if (i + 1 >= argc || argv[i + 1][0] == 0)
                fail(a + " needs " + what + " (zindrako stats --help)");
            return std::string(argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--last") {
            last = true;
        } else if (a == "--plot") {
            plot = value("a file name");
        } else if (a == "--csv") {
            csv = value("tables or journal");
            if (csv != "tables" && csv != "journal")
                fail("--csv takes tables or journal, not " + csv);
        } else if (a == "--player") {
            player = value("a name");
        } else if (a == "--all") {
            all = true;
        } else if (a == "--dir") {
            dir = value("a directory");
        } else if (a == "--fonts") {
            fonts = value("a directory");
        } else {
            fail("unknown " + std::string(a[0] == '-' ? "option " : "argument ") + a + " (zindrako stats --help)");
        }
    }
    if (!csv.empty() && (last || !plot.empty()))
        fail("--csv writes CSV alone: leave out --last and --plot");
    plot = absolute(plot);
    dir = absolute(dir);
    fonts = fonts.empty() ? dir : absolute(fonts);
    colour = isatty(1) && !std::getenv("NO_COLOR") && std::getenv("TERM") && std::strcmp(std::getenv("TERM"), "dumb");

    if (csv == "tables") {
        std::fputs(tablescsv(readscores(dir + "/QUORVEL.HSC")).c_str(), stdout);
        return 0;
    }

    jbook book = readjournal(dir);
    if (!all)
        jmine(book, playername(player.empty() ? pf_loginname() : player));
    const std::vector<game> games = gamesof(book.lines);

    if (csv == "journal") {
        std::fputs(gamescsv(games).c_str(), stdout);
        return 0;
    }
    if (!plot.empty()) {
        plotto(plot, fonts, games);
        int n = 0;
        for (const game& g : games)
            n += g.finished;
        std::printf("Chart of %d finished game%s written to %s\n", n, n == 1 ? "" : "s", plot.c_str());
    }
    if (games.empty()) {
        std::printf("No games in the journal yet.\n");
        return 0;
    }
    if (last)
        std::fputs(review(games.back()).c_str(), stdout);
    else if (plot.empty())
        std::fputs(summary(games, book.lines).c_str(), stdout);
    return 0;
}
