// --record FILE, which the window and the page share: the session written
// as a replay script as it is played (recording.cpp).
#pragma once

#include <cstdint>
#include <string>

// Starts the recording into the file; 0, or why it cannot.
const char* record_open(const char* path);
// The seed the program took from the clock, and the date of the run; the
// header line is written with them.
void record_seed(uint32_t seed);
// While recording: today is the recording's date throughout (true).
bool record_date(int16_t* year, uint8_t* month, uint8_t* day);
// A key handed to the program (a getkey code), after the ticks that ran.
void record_key(int32_t code);
// Ticks that ran just before the answer clock was set: they lowered only the
// countdown that the game then set afresh, so the recording leaves them out
// and its replay, whose ticks all pass in the key wait, times every answer
// as it was timed.
void record_skip(int64_t ticks);
// A screenshot taken at this key wait, and the window closed.
void record_shot(const std::string& name);
void record_close();
