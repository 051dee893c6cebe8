// High scores: the 60200-byte score image that is also the file
// "QUORVEL.HSC", its viewer, and the entry of a finished game's score.
#pragma once

#include "quorvel/hiscore/hsclayout.h"

#include <cstdint>
#include <string>

// ---- store and file --------------------------------------------------------
// The tables, their entries and the fields of an entry: hsclayout.h.

void loadhi();
uint8_t hiread(uint16_t pos);
void hiwrite(uint16_t pos, uint8_t b);
int32_t getscorehi(uint16_t mode, uint16_t place);
uint8_t getcharhi(uint16_t mode, uint16_t place, uint16_t pos);
void putcharhi(uint16_t mode, uint16_t place, uint16_t pos, uint16_t c);
void savehi();
// Moves every entry of table `mode` with a score lower than s one place
// down, from the 199th upwards, and returns the index made free: just below
// the last entry that is at least as high, so after the equal scores there.
// The 200th entry is overwritten.
uint16_t makeroomhi(uint8_t mode, int32_t s);
// Saves entry n of table `mode`, just entered, merged into the file as it
// is now (other copies of the game may have saved meanwhile); the image
// becomes the merged one. Returns the entry's index there: 200 when it no
// longer qualifies.
uint16_t mergehi(uint8_t mode, uint16_t n);
// Places an entry of another score file (its 43 bytes) in table `mode` of
// the image as a save places the entries that waited: not again when the
// table holds it already. Returns its index: 200 when it is not placed.
uint16_t takehi(uint8_t mode, const uint8_t* bytes);
// Reads the file afresh under the lock into the image, for the viewer: the
// entries other copies saved appear, this copy's unsaved ones stay; a file
// that cannot be read leaves the image as it is.
void refreshhi();
// The tables as the file holds them now, read and never written, for the
// viewer of a game that enters no score (another pace): no lock, no outbox;
// a file that cannot be read whole shows empty tables.
void peekhi();
// Gives the image back. The game never does (it holds the image to the
// end); tests do, so that later tests start with all memory free.
void freehi();

// ---- viewer ----------------------------------------------------------------

extern int16_t m1, i1;                     // table and entry of the highlighted line
extern const char* const lev[hsc_tables];  // the names of the seven tables in the heading

void viewhighscores(int16_t modue, int16_t i);
void header(uint8_t mode);
std::string headertext(uint8_t mode);  // the heading of table `mode`
void skjerm(uint8_t mode, uint8_t linje);
void hiline(uint8_t mode, uint8_t l, int16_t y);

// ---- entering a score --------------------------------------------------------

void enterhi(uint8_t mode);

// What the entry draws: the message of a score too low for the table, and
// the greeting of a score entered at `place` (from 1).
std::string toolowtext(int32_t score);
std::string enteredtext(int32_t score, int32_t place);
