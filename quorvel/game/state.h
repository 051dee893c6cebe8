// The game state: one set of globals for the whole program, reused by every
// game. All are 0 when the program starts. Some keep the Norwegian names of
// the game's own glossary: regneart (kind of sum), heks (hex), teller
// (counter).
#pragma once

#include <cstdint>
#include <string>

extern int32_t score;         // points of the current game
extern int16_t diff;          // difficulty level
extern int16_t regneart;      // kind of the next problem: 0 + 1 - 2 * 3 / 4 linear 5 quadratic
extern int16_t prob;          // number of the problem being presented, from 1
extern uint8_t diff2;         // pacing of the difficulty rise: 0, 1 or 2
extern int16_t miss;          // wrong answers in the current game
extern int16_t heks;          // 1 in the hexadecimal game
extern std::string desc;      // description of the mode, at most 50 characters
extern int32_t timer;         // ticks taken by the last answer, 0 to 300
extern bool coached;          // the right answer shows after a miss: the drill, lessons, the challenge, another pace
extern std::string lastmiss;  // the right answer of the last problem answered, when it was missed (coached)
extern int16_t pace;          // the answer clock: 1 the game's own, 0 none (untimed), 2 to 10 that many times slower

// Counted by the tick handler, which the platform runs from the key wait
// and pf_tickcatchup, on the program's own flow: nothing else runs at the
// same time.
extern int32_t teller;    // tick countdown
extern uint8_t negative;  // times teller reached 0
extern int16_t tickpart;  // ticks run towards the next one of a slowed clock
