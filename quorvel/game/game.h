// Game play: the six game modes and the procedure `problem`, which presents
// one problem (generation and display, then the answer: timing, checking,
// scoring and the move to the next problem).
#pragma once

#include <cstdint>
#include <string>

// ---- constant tables -------------------------------------------------------

extern const char regnestr[7];        // operator of kind k is regnestr[k], "+-*/"
extern const int16_t difftable[15];   // addition and subtraction range by diff
extern const int16_t difftable2[15];  // multiplication and division range by diff

// The largest difficulty: the arithmetic kinds stop rising here; the
// equations mode rises without limit but holds diff at its 16-bit top.
const int16_t maxdiff = 14;
const int16_t topdiff = 32767;

// ---- values of the problem being presented -----------------------------------
// Kinds 0-3: p1 op p2 = p3. Kind 4: p1 x + p2 = p4 x + p5, solution p3, q the
// quotient tested while drawing. Kind 5: roots t1 and t2.

extern int32_t p1, p2, p3, p4, p5;
extern double t1, t2, q;

// ---- problem -----------------------------------------------------------------

void problem();  // makeproblem, showproblem, takeanswer

void makeproblem();  // draws the numbers for regneart, diff and heks
void showproblem();  // heading, problem line, status line, starts the clock, prompt
void nextproblem();  // the next kind and difficulty, and prob + 1

// What an answer was, as the game scored it.
struct answer {
    bool right;
    int32_t ticks;   // timer: the ticks it took, 0 to 300
    int32_t points;  // added to score
};

// Reads the answer in the answer field and times it, checks it, adds its
// points to score (or one to miss), writes its journal line and calls
// nextproblem.
answer takeanswer();

// The same for practice, whose answer field Esc at an empty field leaves:
// false then, with nothing scored or written.
bool takeanswerorleave(answer* a);

// The heading, the problem line and the status line as showproblem draws
// them.
std::string headingline();
std::string problemline();
std::string statusline();

// The problem as the journal writes it: the problem line with x² as x^2,
// in UTF-8, and the answer the game accepts, written as the problem is
// shown (both roots of a quadratic as "a;b").
std::string questiontext();
std::string rightanswer();

// What the answer step says after each answer, for a player who does not
// see the screen: "right", or "wrong, the answer is 15" with the answer
// written as the problem is (both roots of a quadratic, "2.5 or 3").
std::string verdicttext(bool right);

// The right answer after a miss, for a player who practises (coached): the
// problem shown and its answer, "Problem 3: 7 + 8 = 15", "Problem 9: x = 2.5
// or 3". Drawn in the free rows under the status line (from missedrow) when
// the answer is judged, it stays through the next problem until that one is
// answered; the end screen of a way of play shows the last problem's
// (showmissed) when it was missed.
std::string missedtext();
const int16_t missedrow = 110;
void showmissed();

// Appends the answer just scored to the journal: the problem as it stands
// (before nextproblem), the text typed, whether it was right and its points.
void journalanswer(const std::string& typedtext, bool right, int32_t earned);

// A problem put as it stands instead of drawn for a game (the drill, the
// lessons and the challenge): its kind, its numbers, and the difficulty its
// status line shows.
struct given {
    int16_t kind = 0;  // regneart
    int16_t heks = 0;
    int16_t diff = 0;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
    double t1 = 0, t2 = 0;
};
void putproblem(const given& g);  // into the problem's values, regneart, heks and diff
given problemnow();               // the problem as it stands, which putproblem puts back

// Poses a given problem as problem number `number` of a session: puts it and
// shows it on the problem screen, whose answer field is then open.
void poseproblem(const given& g, int16_t number);

// The value of a typed decimal answer: an optional leading minus, digits and
// at most one point have the value they write; any other text is 0.
double answervalue(const std::string& svar);

// Points of a right answer after `ticks` ticks, already divided by 10.
int32_t points(int32_t ticks);

// ---- game modes ----------------------------------------------------------------

// The six games of the menu, in the order of their keys 1 to 6: the one
// table of the modes for the game, the journal, the drill and stats.
struct gamemode {
    char key;          // the menu key, which the journal writes as the game's mode
    const char* desc;  // the description in each problem's heading
    int16_t regneart;  // the kind of game: its first kind, difficulty, pacing and number base
    int16_t diff;
    uint8_t diff2;
    int16_t heks;
    uint8_t table;      // score table given to enterhi
    bool unlimited;     // ends at the third wrong answer, else after problem 16
    const char* brief;  // the short name in the key of the stats chart
    uint8_t colour;     // the colour of its line in the stats chart
};

extern const gamemode gamemodes[6];

// The menu game of a journal's mode ("1" to "6"); nullptr for any other way
// of play (the drill, a lesson).
const gamemode* menugame(const std::string& mode);

// Whether a game of mode m is over after `answered` problems of which
// `wrong` were answered wrong.
bool gameover(const gamemode& m, int32_t answered, int32_t wrong);

// The journal's modes of the other ways of play, each made and read only
// through these: a drill's ("drill"), the challenge's ("challenge", or
// "challenge:WORD" with the class word: challengemode, challengeword) and a
// lesson's ("lesson NAME (N)": lessonmode, lessoncount).
extern const char* const drillmode;
extern const char* const challengemodehead;  // "challenge"
extern const char challengewordmark;         // ':', before the class word
extern const char* const lessonmodehead;     // "lesson ", before the lesson's name

// ---- the pace of the answer clock ------------------------------------------------
// A game played without its clock or with a slower one (pace, set at start)
// is the same game kept apart: its heading says so, its journal lines carry
// the pace in their mode, and it enters no score table.

// The pace as the screens and stats name it: "untimed", "time x2" to "time
// x10"; "" for the game's own clock.
std::string pacename(int16_t p);
// What the heading adds for the pace played: ", untimed", ", time x10", or "".
std::string pacemark();
// The journal's mode of a way of play at a pace: "1 untimed", "drill x3";
// the mode alone at the game's own pace.
std::string pacedmode(const std::string& mode, int16_t p);
// The pace a journal's mode was played at (1 for a mode without one, every
// mode of before among them), and the mode without it in `base`.
int16_t modepace(const std::string& mode, std::string* base);

// What the end of a game at another pace shows in place of the score entry:
// its result, and that it keeps no high score.
std::string pacedovertext();

void modekind(const gamemode& m);   // the first kind, difficulty, pacing and number base
void beginmode(const gamemode& m);  // clears the screen, sets the starting state
void playmode(const gamemode& m);   // one whole game, score entry included

void startgame1();
void startgame2();
void startgame3();
void startunlimited();
void startequ();
void starthex();
