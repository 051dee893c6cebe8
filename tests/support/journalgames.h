// Whole games for the journal's tests: the key script of a run of games in
// one replay, and the journal lines those games must leave, worked out here
// from the problems the generator gives and the answers the script types.
#pragma once

#include "quorvel/journal/journal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How one problem is answered.
enum answerhow {
    ans_right,  // the answer as shown, after `wait` ticks
    ans_wrong,  // a wrong number
    ans_empty,  // Enter alone
    ans_other,  // right in another spelling: a leading zero, small hexadecimal letters, the other root
};
struct answerplan {
    answerhow how;
    int32_t wait;  // ticks before Enter
};

// The plan of problem n (from 1) in every game: right after 9 ticks, wrong,
// right after 400 ticks (a time-out), right in another spelling at once,
// empty, right after 18 ticks, and so on in turn. An unlimited game so ends
// after its eighth problem.
answerplan standardplan(int n);

struct plannedgames {
    std::string script;           // keys for quorvel-replay --seed SEED --date DATE
    std::vector<jline> lines;     // the journal they leave, in order
    std::vector<int32_t> finals;  // each game's final score
};

// Games of the menu keys `modes` (1 to 6) played one after another in one
// replay from its start, each entered in its table under the name "T";
// the menu is left at the end. `date` is the replay's --date, `startwait`
// ticks the script waits in the menu first (to move the clock on), `plan`
// the answer of each problem.
plannedgames plangames(uint32_t seed, const std::string& date, const std::vector<int>& modes, int32_t startwait = 0,
                       const std::function<answerplan(int)>& plan = standardplan);

// The journal QUORVEL.CSV of the folder `dir` as it reads now.
jbook journalin(const std::string& dir);

// A problem as the tests tell problems apart: its kind, question and answer.
std::string problemname(const jline& l);
