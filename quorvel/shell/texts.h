// Every text the game draws, taken from its own tables and procedures, at
// its widest: what the tests of the texts' widths measure and the font
// preview shows.
#pragma once

#include <string>
#include <vector>

struct screentext {
    std::string screen;
    std::string text;  // as drawn: "\r" breaks the line
};

// The texts of every screen. It sets the game's state to draw the widest
// problem screens and leaves it so.
std::vector<screentext> gametexts();

// The lines of a text drawn by gprintf: the parts between its line breaks.
std::vector<std::string> textlines(const std::string& text);
