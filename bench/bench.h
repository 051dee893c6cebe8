// What the benchmarks share: the game's font pair loaded from the build's
// program directory, a scratch directory for the score file, and a score
// image with every entry of every table filled.
#pragma once

#include <string>

// Loads the font pair into slot 0 once, sets mode 19 and the game's text
// colours, and leaves the working directory at the program directory.
void loadgamefont();

// The working directory for score files: a fresh directory under /tmp, made
// on the first call and removed at the end of the process.
const std::string& scratchdir();

// Loads an empty score image (no file in the scratch directory) and fills
// all 7 x 200 entries with long names, wide scores and long month names.
void fullscores();
