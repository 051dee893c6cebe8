// zindrako stats: what the journal QUORVEL.CSV and the score file
// QUORVEL.HSC tell of the games played.
#pragma once

#include "platform/platform.h"
#include "quorvel/game/answerticks.h"
#include "quorvel/journal/journal.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// ---- games -------------------------------------------------------------------

// One game: its figures, in 40 bytes, since a journal holds many (its
// texts are held once, in names; its lines are not held).
struct playedgame {
    uint64_t begun = 0;             // the game column, as packtime packs it
    uint32_t mode = 0, player = 0;  // indexes of their names
    int32_t score = 0;              // score after its last line
    int32_t problems = 0, right = 0;
    int32_t ticks = 0;  // held at INT32_MAX: a hostile journal's one game may run on for ever
    int32_t lastproblem = 0;
    bool finished = false;  // played to its end
};

// Games in the order gathered or sorted, in blocks rather than one array,
// so that a journal of many games never needs room for them twice.
using gamelist = std::deque<playedgame>;

// The modes and players of the games, each text held once: its index, and
// the text of an index.
uint32_t nameid(const std::string& text);
const std::string& nameof(uint32_t id);
// A game's mode, player and game column as the journal has them.
inline const std::string& modeof(const playedgame& g) { return nameof(g.mode); }
inline const std::string& playerof(const playedgame& g) { return nameof(g.player); }
std::string startof(const playedgame& g);
int64_t whenof(const playedgame& g);  // its start as seconds since 1970 (UTC)

// Seconds since 1970 (UTC) of a journal time.
int64_t utcseconds(const std::string& iso);

// A journal time (of the form its reader checks) in 64 bits, and back: its
// 18 digits as one number, twice, and 1 more for a minus sign.
uint64_t packtime(const std::string& iso);
std::string unpacktime(uint64_t packed);
int64_t utcseconds(uint64_t packed);  // the same as of the time unpacked

// The games of a journal gathered from its lines one at a time as it is
// read, ordered by when they began (in the order written where that is the
// same). Lines of copies played at once are told apart by their game, mode
// and player columns; a problem number that does not go up begins a new
// game. Only the game begun last may keep its lines (what --last shows),
// so that what is held grows with the games, not the lines.
struct gathering {
    bool lines = false;            // keep the lines of the game begun last
    std::vector<jline> lastlines;  // those lines
    gamelist out;
    // The last game of each game, mode and player, by a hash of those: its
    // index in `out` and 1, 0 for a slot that is free.
    std::vector<uint32_t> open;
    size_t opened = 0;  // slots taken
    size_t latest = SIZE_MAX;
    int64_t latestwhen = 0;  // whenof the game begun last
};
void gather(gathering& g, const jline& l);
gamelist gathered(gathering& g);

// The menu key's description ("1 easy level"), or the mode itself for other
// ways of play, with the pace of a game played at another one ("1 easy
// level, untimed", "drill, time x3").
std::string modename(const std::string& mode);

// The median of the values, the mean of the two middle ones for an even
// number; 0 for none.
double median(std::vector<double> v);

struct modefigures {
    std::string mode;
    int32_t games = 0, finished = 0;
    bool hasbest = false;
    int32_t best = 0;
    bool haslast = false, hastrend = false;
    double last10 = 0;  // median of the last ten finished games
    double trend = 0;   // that, less the median of the up to ten before them
};
std::vector<modefigures> bymode(const gamelist& games);

struct kindfigures {
    int32_t kind = 0, answers = 0, right = 0;
    double ticks = 0;  // median, of the answers at the game's own pace (0 when there are none)
};
std::vector<kindfigures> bykind(const std::vector<jline>& lines);

// The same, counted line by line: answers, right answers, and how many
// answers took each number of ticks (0 to 300), for the median. The ticks
// are those of the answers at the game's own pace (timed): those of a game
// without the clock or with a slower one tell nothing of speed. A kind's
// counts of ticks are made at its first timed answer: a class server
// holds a tally for each of many pupils, most of whom play a few kinds.
struct kindtally {
    int32_t answers[6] = {}, right[6] = {}, timed[6] = {};
    std::vector<int32_t> took[6];  // answerticks + 1 counts, or none before a timed answer
};
void tallykind(kindtally& t, const jline& l);
std::vector<kindfigures> bykind(const kindtally& t);
// The median of answers counted by their ticks (took[t] answers of t ticks,
// 0 to 300): the middle one's, or the mean of the two middle ones.
double tickmedian(const int32_t* took, int32_t n);

// ---- output ----------------------------------------------------------------------

// Whether standard output takes colour.
extern bool colourout;

extern const char* const kindnames[6];  // "addition" ... "quadratic"

// A row of a table, and the rows in columns two blanks apart with the first
// row (the heading) in bold; `align` holds 'l' or 'r' for each column.
struct tablerow {
    std::vector<std::string> cells;
    const char* tint = nullptr;  // colour of the whole row
};
std::string columned(const std::vector<tablerow>& rows, const std::string& align);
// A text of the journal or the score file as the terminal may show it: a
// folder the class shares is anyone's to write, so control characters (C0,
// DEL and C1) become '?' and cannot move the cursor or retitle the window.
std::string printable(const std::string& s);
// One cell of every CSV written, the one rule for them all: printable, and
// taken by a spreadsheet as text, never as a formula (a cell that begins
// with = or @, or with a sign that starts no number, gets a ' before it).
std::string csvcell(const std::string& text);
// The rows as CSV lines, each cell by csvcell.
std::string csvtable(const std::vector<tablerow>& rows);

std::string summary(const gamelist& games, const std::vector<kindfigures>& kinds);
// The review of a game, of its lines.
std::string review(const playedgame& g, const std::vector<jline>& lines);

// A number with at most one decimal: 12, 12.5, -3; with its sign: +12, -3.
std::string decimal(double v);
std::string signeddecimal(double v);
// Ticks as seconds to a tenth, "4.4", for people (the files keep ticks).
std::string inseconds(double ticks);

// What a chart of scores over time shows: the finished games, the top of
// its scale (the best score rounded up to 1, 2, 2.5 or 5 times a power of
// ten), the first and last start, and the modes in order.
struct chartspan {
    std::vector<const playedgame*> done;
    int64_t high = 10;
    int64_t first = 0, last = 0;
    std::vector<std::string> modes;
};
chartspan spanof(const gamelist& games);

// The chart of scores over time per mode, as a 320 x 200 screen.
void drawchart(const gamelist& games);

// An entry of the score tables: table and place counted from 1, the name
// typed (in UTF-8), the score, and the date (2001-03-05; empty when its
// bytes hold none).
struct scoreentry {
    int table = 0, place = 0;
    std::string name;
    int32_t score = 0;
    std::string date;
};
std::vector<scoreentry> entriesof(const std::vector<uint8_t>& image);
// The name of table t (from 1) as the viewer heads it; "table 7" for the
// one no game fills.
std::string tablename(int t);

// The seven score tables of a 60200-byte image as CSV.
std::string tablescsv(const std::vector<uint8_t>& image);
// The finished games as CSV, one line each.
std::string gamescsv(const gamelist& games);

// ---- lines met once ----------------------------------------------------------------

// The keys of the journal lines met: a line is named by its player, game
// and mode (jgamekey) with its problem's number, however often it is sent
// or merged again. Held a game at a time rather than a text a line: its
// player and mode as one number (each pair's text held once), its start as
// packtime packs it, and its problems as bits, 64 to a slot, so that a game
// of up to 64 problems takes one slot of 24 bytes. Exact: two lines of
// different keys are never taken for one.
struct linekeys {
    struct held {
        uint64_t begun = 0, bits = 0;
        uint32_t who = 0;    // the player and mode's number, from 1; 0 for a slot that is free
        uint32_t block = 0;  // which 64 problems the bits are of
    };
    std::unordered_map<std::string, uint32_t> whos;
    std::vector<held> slots;  // a power of two of them
    size_t used = 0;
};
// Whether the line's key is among those met.
bool haskey(const linekeys& k, const jline& l);
// The line's key among those met: true when it was not yet.
bool addkey(linekeys& k, const jline& l);

// ---- the class ---------------------------------------------------------------------

// A problem missed, and how often: the five most often missed of a
// player, the most often first, of equal counts the last missed first.
struct missed {
    std::string question, answer;
    int32_t times = 0;
    std::string last;
};

// The problems a player missed, each once, with how often and when last:
// their texts one after another (each after its length in a byte: a
// question and an answer as the journal's reader keeps them are short),
// and a hash table of them, so that a problem costs a few bytes more than
// its texts.
struct missbook {
    struct entry {
        uint32_t at = 0;  // where its question is in texts
        int32_t times = 0;
        uint64_t last = 0;  // packtime of the time it was last missed
    };
    std::string texts;
    std::vector<entry> entries;
    std::vector<uint32_t> slots;  // an entry's index and 1; 0 for a slot that is free
};
void missone(missbook& b, const jline& l);

// How many problems missed most often the report shows of each player.
const size_t classmissed = 5;

// A problem missed once, with when.
struct missedonce {
    int64_t when = 0;   // seconds since 1970, UTC
    uint64_t time = 0;  // packtime of the time
    std::string question, answer;
};

// The missed problems in two passes over the journal, so that what the
// report holds does not grow with every problem missed once (most, in a
// large journal): the first pass marks each miss in two sets of bits (seen;
// seen again) and notes where its line begins; the second reads those
// lines again and counts exactly only the problems the bits say may have
// been missed more than once, keeping of the others, each surely missed
// once, the latest few of each player.
struct misspass {
    std::vector<uint64_t> seen, again;  // the bits, a power of two of them
    std::string where;                  // the lines' places: differences, in groups of 7 bits
    int64_t last = 0;                   // the place noted last
};
misspass misspassfor(int64_t journalbytes);
void markmiss(misspass& m, const jline& l, int64_t at);
bool missedagain(const misspass& m, const jline& l);  // perhaps missed more than once
// The places noted, in order, from the one at `from` of where; -1 after the last.
int64_t nextplace(const misspass& m, size_t& from, int64_t& place);

// One player of a class folder: the games of the lines that name them
// (those that name no one make a player of their own, named "") and what
// their answers add up to, gathered line by line as the journal is read.
struct pupil {
    std::string name;
    gamelist games;
    int32_t answers = 0, right = 0;
    kindtally kinds;
    missbook misses;
    std::vector<missedonce> onces;  // with misses counted in two passes: the latest missed once
    std::string last;               // time of the last answer
    int64_t lastutc = INT64_MIN;    // that in seconds since 1970, UTC
    gathering playing;              // its games while they are gathered
};
// With `pass`, a miss is marked there (its line began at `at`) for the
// second pass, recountmiss, instead of counted at once.
void gatherpupil(std::map<std::string, pupil>& by, const jline& l, misspass* pass = nullptr, int64_t at = 0);
void recountmiss(std::map<std::string, pupil>& by, const misspass& pass, const jline& l);
std::vector<pupil> pupilsof(std::map<std::string, pupil>& by);  // by name, once every line is in

std::vector<missed> mostmissed(const pupil& p, size_t most = classmissed);

// The median ticks of all the player's answers at the game's own pace.
double medianticks(const pupil& p);

// A player's challenge of one day: the first one played to its end (a
// second try knows the problems). Ranked by score, then by the fewer ticks.
struct ranked {
    std::string player;
    int32_t score = 0, right = 0;
    int64_t ticks = 0;
    std::string start;
};
// Only the challenges of the class word `word` count ("" for those played
// without one); with `trusted`, a player's first challenge is ranked only
// when it trusts it (the served class's, verified by their replay).
using trust = std::function<bool(const playedgame&)>;
std::vector<ranked> ranking(const gamelist& games, const std::string& date, const std::string& word,
                            const trust& trusted = nullptr);

// A player as the report names them ("(no name)" for lines that name no
// one), and a journal time to the minute (2001-03-05 14:07).
std::string whoshown(const std::string& name);
std::string minute(const std::string& iso);

// What the class report is made of: the players, the challenges of the day
// it ranks (YYYY-MM-DD) and that day, and the score file's entries (`scored`
// false when there is no score file that reads whole).
struct classbook {
    std::vector<pupil> pupils;
    gamelist games;
    std::string date;
    std::string classword;  // whose challenge it ranks
    trust trusted;          // when set, the only challenges it ranks
    bool scored = false;
    std::vector<scoreentry> scores;
};

// The report's book of the players gathered (by gatherpupil; `by` is left
// empty), for the day `date`, with the score file's image when one reads
// whole (else null).
classbook classof(std::map<std::string, pupil>& by, const std::string& date, const std::string& word,
                  const std::vector<uint8_t>* image);

// The same book of players still being gathered, for `use` (which may
// set what the book trusts): each player is lent to it with their games
// until now and given back to `by` after, to gather more lines.
void classsofar(std::map<std::string, pupil>& by, const std::string& date, const std::string& word,
                const std::vector<uint8_t>* image, const std::function<void(classbook&)>& use);

// The best of each score table the report shows.
const int classbest = 5;

// The report: the class table, each player's modes, kinds and missed
// problems, the ranking of the day's challenge and the best of each score
// table.
std::string classtext(const classbook& c);
std::string classcsv(const classbook& c);
// One self-contained HTML page of the same, sortable, with a chart per player.
std::string classhtml(const classbook& c, const std::string& source);
// The same page handed to put(sink, ...) a section at a time, as
// pf_replacemade takes it; false as soon as a put is.
bool classhtmlto(const classbook& c, const std::string& source, pf_put put, void* sink);
