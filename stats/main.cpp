// zindrako stats: the command line, the files it reads, and what it writes.
#include "platform/common/door.h"
#include "platform/common/shot.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hsclayout.h"
#include "stats/options.h"
#include "stats/stats.h"
#include "units/vga/vga.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const std::string& why) { door_fail(why); }

// The score file whole: "" and the image, or why it cannot be had; `missing`
// tells whether there is none at all.
std::string scoresof(const std::string& path, std::vector<uint8_t>& image, bool* missing = nullptr)
{
    const std::string why = door_unreadable(path, missing);
    if (!why.empty())
        return "cannot read " + path + ": " + why;
    image.assign(hsc_size, 0);
    const int f = pf_open(path.c_str(), pf_read);
    const int32_t n = f >= 0 ? pf_readblock(f, image.data(), hsc_size) : -1;
    if (f >= 0)
        pf_close(f);
    if (n < 0)
        return "cannot read " + path;
    if (n < hsc_size)
        return path + " is damaged: " + std::to_string(n) + " bytes, not " + std::to_string(hsc_size);
    return "";
}

std::vector<uint8_t> readscores(const std::string& path)
{
    std::vector<uint8_t> image;
    const std::string why = scoresof(path, image);
    if (!why.empty())
        fail(why);
    return image;
}

// A journal file (the directory's, or one --journal names) read in one pass, each line handed to
// `each`; a missing or unreadable one ends the program, damaged and cut
// lines are told on standard error.
jbook reading;  // the counts of the journal being read, and where its line handed on begins

void readjournalfile(const std::string& journal, const std::function<void(jline&)>& each)
{
    bool missing = false;
    const std::string why = door_unreadable(journal, &missing);
    if (!why.empty())
        fail(missing ? "no journal " + journal + " yet: the game writes it as you play"
                     : "cannot read " + journal + ": " + why);
    reading = jbook();
    jbook& book = reading;
    if (jeach(journal.c_str(), book, each) != 0)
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
        std::fprintf(stderr, "%s: %s: %s skipped\n", door.name.c_str(), journal.c_str(), skipped.c_str());
}

void readjournal(const std::string& dir, const std::function<void(jline&)>& each)
{
    readjournalfile(door_joined(dir, journalname), each);
}

// The second pass of the missed problems: the lines of the journal that
// begin at the places the first pass noted, read again.
void rereadmisses(const std::string& journal, const misspass& pass, const std::function<void(jline&)>& each)
{
    const int f = pf_open(journal.c_str(), pf_read);
    if (f < 0)
        fail("cannot read " + journal);
    jbook counts;
    jreader r{each, &counts, {}, {}};
    std::vector<char> buf(size_t(1) << 16);
    size_t from = 0;
    int64_t place = 0, next = nextplace(pass, from, place), pos = 0;
    bool within = false;  // within a line noted
    int32_t n;
    while (next >= 0 && (n = pf_readblock(f, buf.data(), int32_t(buf.size()))) > 0) {
        size_t k = 0;
        while (k < size_t(n) && (within || (next >= 0 && next < pos + n))) {
            if (!within) {
                k = size_t(next - pos);
                within = true;
            }
            const void* lf = std::memchr(buf.data() + k, '\n', size_t(n) - k);
            const size_t end = lf ? size_t(static_cast<const char*>(lf) - buf.data()) + 1 : size_t(n);
            jfeed(r, buf.data() + k, end - k);
            k = end;
            if (lf) {
                within = false;
                next = nextplace(pass, from, place);
            }
        }
        pos += n;
    }
    pf_close(f);
}

// The class report's page, made for pf_replacemade.
struct pagemaking {
    const classbook* c;
    std::string source;
};

bool makepage(void* ctx, pf_put put, void* sink)
{
    const pagemaking& m = *static_cast<const pagemaking*>(ctx);
    return classhtmlto(*m.c, m.source, put, sink);
}

int classmain()
{
    const bool csv = statsline.ascsv;
    const std::string html = statsline.html, dir = door.data.empty() ? door_absolute(".") : door.data;
    std::string date = door.dated ? isotime(door.year, door.month, door.day, 0, 0, 0, 0).substr(0, 10) : "";
    if (date.empty()) {
        int16_t y;
        uint8_t m, d;
        pf_today(&y, &m, &d);
        date = isotime(y, m, d, 0, 0, 0, 0).substr(0, 10);
    }
    // In one pass: each player's figures, and their games, which are the
    // class's games too (a game is one player's); only the challenges are
    // wanted of those, for the ranking.
    std::map<std::string, pupil> by;
    if (statsline.journals.empty()) {
        // The problems missed in a second pass (see misspass).
        const std::string journal = door_joined(dir, journalname);
        misspass pass = misspassfor(std::max<int64_t>(door_sizeof(journal), 0));
        readjournal(dir, [&by, &pass](jline& l) { gatherpupil(by, l, &pass, reading.at); });
        rereadmisses(journal, pass, [&by, &pass](jline& l) { recountmiss(by, pass, l); });
    } else {
        // Journals downloaded from browsers beside the class's own (when
        // it has one): a line that more than one holds, or one holds
        // twice, counts once.
        linekeys seen;
        auto once = [&by, &seen](jline& l) {
            if (addkey(seen, l))
                gatherpupil(by, l);
        };
        if (door_there(door_joined(dir, journalname)))
            readjournal(dir, once);
        for (const std::string& f : statsline.journals)
            readjournalfile(f, once);
    }
    // The score tables when there are any; a damaged file is told of and
    // left out, the rest of the report stands.
    std::vector<uint8_t> image;
    bool missing = false;
    const std::string why = scoresof(door_joined(dir, "QUORVEL.HSC"), image, &missing);
    const classbook c = classof(by, date, door.classword, why.empty() ? &image : nullptr);
    if (!why.empty() && !missing)
        std::fprintf(stderr, "%s: %s; the report leaves out the score tables\n", door.name.c_str(), why.c_str());
    const std::vector<pupil>& pupils = c.pupils;
    if (!html.empty()) {
        // Written as it is made: the page of a large class is many times
        // the figures it is made from.
        pagemaking m{&c, door_joined(dir, journalname)};
        if (pf_replacemade(html.c_str(), makepage, &m) != 0)
            fail("cannot write the report to " + html + ": " + std::strerror(errno));
        std::printf("Report of %d player%s written to %s\n", int(pupils.size()), pupils.size() == 1 ? "" : "s",
                    html.c_str());
    } else {
        std::fputs((csv ? classcsv(c) : classtext(c)).c_str(), stdout);
    }
    return 0;
}

void plotto(const std::string& file, const std::string& fonts, const gamelist& games)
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
    door_read(door_stats, argc, argv, &statsoptions);
    if (door.command == door_classreport)
        return classmain();
    const bool last = statsline.last, all = statsline.all;
    const std::string player = door.player;
    const std::string plot = statsline.plot, csv = statsline.csv;
    const std::string dir = door.data.empty() ? door_absolute(".") : door.data;
    const std::string fonts = door.fonts.empty() ? dir : door.fonts;
    colourout =
        isatty(1) && !std::getenv("NO_COLOR") && std::getenv("TERM") && std::strcmp(std::getenv("TERM"), "dumb");

    if (csv == "tables") {
        std::fputs(tablescsv(readscores(door_joined(dir, "QUORVEL.HSC"))).c_str(), stdout);
        return 0;
    }

    // Only what is reported is kept of the lines: the games' figures, the
    // last game's lines and the kinds' counts.
    const std::string me = playername(player.empty() ? pf_loginname() : player);
    gathering gathering;
    gathering.lines = last;
    kindtally kinds;
    readjournal(dir, [&](jline& l) {
        if (all || jofplayer(l, me)) {
            gather(gathering, l);
            tallykind(kinds, l);
        }
    });
    const gamelist games = gathered(gathering);

    if (csv == "journal") {
        std::fputs(gamescsv(games).c_str(), stdout);
        return 0;
    }
    if (!plot.empty()) {
        plotto(plot, fonts, games);
        int n = 0;
        for (const playedgame& g : games)
            n += g.finished;
        std::printf("Chart of %d finished game%s written to %s\n", n, n == 1 ? "" : "s", plot.c_str());
    }
    if (games.empty()) {
        std::printf("No games in the journal yet.\n");
        return 0;
    }
    if (last)
        std::fputs(review(games.back(), gathering.lastlines).c_str(), stdout);
    else if (plot.empty())
        std::fputs(summary(games, bykind(kinds)).c_str(), stdout);
    return 0;
}
