// The ticks of the answer clock: an answer takes 0 to answerticks, and the
// journal and stats take no other. A header of its own, so that stats and
// the journal's reader have it without the game's state.
#pragma once

#include <cstdint>

constexpr int32_t answerticks = 300;
