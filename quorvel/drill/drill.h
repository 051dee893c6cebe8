// Practice beside the game: a drill of the problems the journal shows were
// missed or slow, and lessons of problems a teacher sets in a file. Both
// run instead of the menu, ask their problems on the game's own problem
// screen, write their answers to the journal under their own mode, and
// never touch the score tables or their file.
#pragma once

#include "quorvel/game/game.h"
#include "quorvel/journal/journal.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---- the command line ---------------------------------------------------------

extern bool drilling;            // a drill instead of the menu (pf_drill)
extern bool challenging;         // the day's challenge instead of the menu (pf_challenge)
extern std::string givenplayer;  // the player the command line names (--player NAME)
extern std::string givenclass;   // the class word it names (--class WORD)

// Takes what the platform read of the command line: the way of play, the
// player, the class word, and the lesson file (pf_lessonfile), which is read
// here: a missing or bad one ends the
// program with one line naming the file, the line and the fault, status 2.
void drillstart();

// ---- lessons --------------------------------------------------------------------

// One rule: `op` is '+', '-', 'x' or '/'; the first number from lo1 to hi1,
// the second from lo2 to hi2 (for '/' the quotient and the divisor).
struct lessonrule {
    char op = '+';
    int32_t lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    bool negative = false;  // '-' only: differences below zero allowed
};

struct lesson {
    std::string name;  // of its file, without the folder
    std::vector<lessonrule> rules;
    int32_t count = 16;
    bool fixed = false;  // order fixed: the rules in turn; else shuffled
};

const int32_t lessonmax = 99999;  // the largest number a rule may name
const int32_t lessonmaxcount = 1000;

// Reads the text of a lesson file. On a fault returns false with the line
// number (0 when the fault is the file's as a whole) and what is wrong.
bool parselesson(const std::string& text, lesson& out, int32_t& line, std::string& why);

// The lesson's problems, drawn with the game's generator.
std::vector<given> lessonproblems(const lesson& l);

// The journal's mode of a lesson's answers, "lesson NAME (N)": the file's
// name and the number of problems, so that stats tell a lesson left early
// from one finished. lessoncount reads N back; false for any other mode
// (and for the plain "lesson" of journals from before).
std::string lessonmode(const lesson& l);
bool lessoncount(const std::string& mode, int32_t& count);

extern lesson thelesson;  // the lesson of --lesson
extern bool lessoning;    // a lesson was given

// ---- the drill ------------------------------------------------------------------

const int32_t drillslow = 54;     // an answer slower than this many ticks stays to practise
const int32_t drillsession = 16;  // problems asked in one session at most

// A problem read back from its journal line (the question and the answer as
// written, `heks` as the game that asked it had it): false when the line
// does not give back exactly that question and answer.
bool readproblem(const jline& l, int16_t heks, given& g);

// The pool: every problem a game or a drill asked whose latest attempt was
// wrong or slower than drillslow ticks, oldest attempt first. A problem is
// one question of one kind with one answer, however often it was asked.
std::vector<given> drillpool(const jbook& b);

// The same, gathered from the lines one at a time as the journal is read:
// what is held grows with the problems asked, not the lines.
struct poolgathering {
    struct seen {
        given g;
        size_t last;  // the line of the latest attempt
        bool open;    // that attempt was wrong or slow
    };
    std::vector<seen> problems;
    std::map<std::string, size_t> byname;
    size_t lines = 0;
};
void poolline(poolgathering& p, const jline& l);
std::vector<given> pooled(const poolgathering& p);

// Asks the problems one after another on the game's problem screen, the
// score counted from 0; Esc at an empty answer ends early.
struct tally {
    int32_t asked = 0;  // answered (Esc leaves one unanswered)
    int32_t right = 0;
    int32_t cleared = 0;  // right within drillslow ticks: out of the pool
    int32_t ticks = 0;    // taken by the answers
};
tally ask(const std::vector<given>& problems);

// The session: the drill's or the lesson's problems, then the summary
// screen until a key.
void drill();

// ---- the daily challenge ----------------------------------------------------------

// The seed of a day's challenge: the same date and class word give the
// same seed on every machine.
uint32_t challengeseed(int16_t year, uint8_t month, uint8_t day, const std::string& word);

// The 16 problems of the easy level as the generator gives them from the
// seed; the game's generator is left seeded with it.
std::vector<given> challengeproblems(uint32_t seed);

const int32_t challengecount = 16;

// Today's challenge with the class word (--class, else the setting
// "class"), headed "Challenge", then its result until a key.
void challenge();
