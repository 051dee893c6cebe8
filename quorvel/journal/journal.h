// The journal "QUORVEL.CSV": one line for every answered problem, appended
// beside the score file. CSV as RFC 4180 has it (fields quoted where they
// need it, lines ended by CR LF), in UTF-8, with a header line that the
// file is created with. Every line is appended with one write, so lines of
// several copies of the game never interleave; a line cut short by a crash
// is skipped by every reader. Writing never stops the game: a journal that
// cannot be written is simply not written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern const char journalname[];          // "QUORVEL.CSV"
extern const char journalhead[];          // the header line, with its line end
extern const char journalheadnoplayer[];  // the header of a journal from before the player column, without its line end
extern const char journalmend[];          // what ends a cut last line before the next

// One line of the journal.
struct jline {
    std::string time;        // local time of the answer, 2026-03-05T14:07:09+01:00
    std::string game;        // time of the game's first answer
    std::string mode;        // menu key of the game, "1" to "6"; other names for other ways of play
    int32_t problem = 0;     // prob
    int32_t kind = 0;        // regneart, 0 to 5
    int32_t difficulty = 0;  // diff
    std::string question;    // the problem line as shown, x² written x^2
    std::string answer;      // the expected answer as typed; both roots of a quadratic as "a;b"
    std::string typed;       // the text typed
    int32_t ticks = 0;       // as scored, 0 to 300
    int32_t points = 0;      // earned by the answer
    int32_t right = 0;       // 1 or 0
    int32_t score = 0;       // score after the answer
    std::string player;      // who answered; empty in lines of a journal from before players were named
};

// ---- writing -----------------------------------------------------------------

// The mode and first-answer time of the game being played. A way of play
// sets jourmode and clears jourgame when it starts; the first answer then
// sets jourgame.
extern std::string jourmode;
extern std::string jourgame;

// Who plays: --player NAME, else the setting "player = NAME", else the login
// name. Whoplays sets it at start from the name given (empty: none given).
extern std::string jourplayer;
void whoplays(const std::string& given);

// The most of a field that a journal's reader keeps, in bytes: a player
// (as the game names one), a question, an answer and a typed text (a few
// times the longest the game writes), and a mode (a lesson's mode holds the
// name of its file). A field beyond its bound is cut between characters,
// so that a line of the journal, which anyone in a class may write, costs
// what a line of the game costs however long its fields are.
const size_t jplayermax = 40, jquestionmax = 64, janswermax = 64, jtypedmax = 64, jmodemax = 300;

// Cuts the text to at most n bytes, between UTF-8 characters.
void cututf8(std::string& s, size_t n);

// A name as the journal keeps it: control characters left out, blanks
// around it trimmed, at most jplayermax bytes (cut between characters).
std::string playername(const std::string& s);

// A text of the game's code page 437 in UTF-8.
std::string cp437utf8(const std::string& s);

// The date and time in ISO 8601 with seconds and offset.
std::string isotime(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                    int16_t offset);
std::string isonow();  // now, from the platform's clock and calendar

// One field and one whole line as written (line end included).
std::string csvfield(const std::string& s);
std::string jrow(const jline& l);

// Appends the line to the journal, after any that wait to be appended; a
// line that cannot be appended waits in the outbox (and is told of as the
// program ends).
void jwrite(const jline& l);
// At a start that may write the journal: room made in the outbox, and the
// lines that wait there appended where they can be.
void jstart();

// ---- reading -----------------------------------------------------------------

// A journal as read: its whole lines, and how many lines were not journal
// lines (damaged) or were cut off at the end of the file (cut).
struct jbook {
    std::vector<jline> lines;
    int32_t damaged = 0;
    int32_t cut = 0;
    int64_t at = 0;  // where in the text the line last handed on begins, as read
};

// A whole number of a field: digits with an optional minus sign, that fits
// 32 bits.
bool jnumber(const std::string& s, int32_t& out);

// Splits one line (without its line end) into CSV fields; false when its
// quotes are unbalanced.
bool csvsplit(const std::string& line, std::vector<std::string>& fields);

// Reads one line (without its line end) as a journal line; false when it is
// not one (wrong number of fields, a number or time that does not read).
// A line of 13 fields, from before the player column, has no player. Its
// text fields are cut to their bounds (jplayermax...).
bool jparse(const std::string& line, jline& out);

// A CSV line as it is split while its bytes come in: each field kept up
// to its bound in a journal line and one byte more (the rest is not kept),
// or whole, and the line's first bytes, to read a line that a crash cut
// short.
struct jsplit {
    bool whole = false;  // fields kept whole, of any number (csvsplit)
    std::vector<std::string> fields = std::vector<std::string>(1);
    size_t n = 0;                        // the field being read
    bool start = true;                   // at the start of a field
    bool quoted = false, quote = false;  // inside quotes; a quote just read inside them
    bool cr = false;                     // a CR just read, which a LF after it makes the line's end
    bool bad = false;                    // no CSV line, or more fields than a journal line has
    std::string raw;                     // the line's first bytes (up to jrawmax)
    bool rawwhole = true;                // raw holds the whole line
    int64_t fed = 0;                     // bytes fed before the piece being split
    int64_t begun = -1;                  // where the line begun began; -1 before its first byte
};
const size_t jrawmax = 4096;

// A journal read in pieces, each line handed on as soon as it is whole,
// so that what reads it holds only what it keeps of the lines (and of a
// line never more than the bounds of its fields): header lines are
// skipped, damaged lines counted (in `counts`) and skipped, and a last
// line without its line end counted as cut and skipped.
struct jreader {
    std::function<void(jline&)> each;
    jbook* counts = nullptr;
    jsplit part;  // the line begun and not yet ended
    jline line;   // the line handed on, its strings kept from line to line
};
void jfeed(jreader& r, const char* bytes, size_t n);
void jend(jreader& r);

// Reads the text of a whole journal into out, as jreader does.
void jparsetext(const std::string& text, jbook& out);

// Reads the journal file `name` in one pass, handing each line to `each`
// and counting the lines skipped in `counts`: 0, or -1 when it is missing
// or cannot be read.
int jeach(const char* name, jbook& counts, const std::function<void(jline&)>& each);

// Reads the journal file `name` whole: 0, or -1 when it is missing or
// cannot be read.
int jload(const char* name, jbook& out);

// The journal's mode of the day's challenge played with the class word
// `word`: "challenge" without one, else "challenge:WORD", so that each
// class's challenge is ranked on its own.
std::string challengemode(const std::string& word);
// Whether a journal's mode (without a pace) is a challenge's, and its class
// word (empty for "challenge").
bool challengeword(const std::string& mode, std::string* word = nullptr);

// The game a line is of, as a key: who played it, when it began and its
// mode. With the problem's number it names a line however often the line
// is sent or merged again.
std::string jgamekey(const jline& l);

// Whether a line is `player`'s: it names that player, or no player (a
// journal from before players were named is its reader's own).
bool jofplayer(const jline& l, const std::string& player);

// Keeps only the lines of `player`.
void jkeepplayer(jbook& b, const std::string& player);
