// The tick source the window and the page share, run from the key wait
// (ticks.cpp). Each of those backends fills pf_tickstart, pf_tickstop and
// pf_tickcatchup with it.
#pragma once

#include <cstdint>

// Nanoseconds from the start of the tick source to tick k, exact to the
// nanosecond below, for any k up to centuries of ticks.
int64_t ticks_ns(int64_t k);

// Starts the ticks now with the handler h; stops them.
void ticks_start(void (*h)());
void ticks_stop();

// Runs the handler once for every tick whose deadline has passed and that
// has not run yet; returns how many ran.
int64_t ticks_catchup();

// How many ticks have run since ticks_start.
int64_t ticks_run();
