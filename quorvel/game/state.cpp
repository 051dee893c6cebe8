/*
 * Storage that posing, judging and scoring a problem share.
 */
#include "quorvel/game/state.h"

int32_t score = 0;
int16_t diff = 0;
int16_t regneart = 0;
int16_t prob = 0;
uint8_t diff2 = 0;
int16_t miss = 0;
int16_t heks = 0;
std::string desc;
int32_t timer = 0;
// Only at 1 does playmode call enterhi.
int16_t pace = 1;
bool coached = false;
std::string lastmiss;

// showproblem resets these three before each answer.
int32_t teller = 0;
uint8_t negative = 0;
int16_t tickpart = 0;
