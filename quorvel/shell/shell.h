// The program shell: start-up, the tick handler, the main menu, shutdown.
#pragma once

#include <cstdint>
#include <string>

extern int16_t tast;  // the key code last read by the menu loop
extern uint8_t valg;  // the menu choice: 0 to 10, 9 leaves

// The texts of the screens, each drawn with one gprintf in turn.
extern const char* const menutext[11];      // the menu
extern const char* const instructtext[14];  // the instructions
extern const char gangtitle[];              // the heading of the multiplication table

void Quorvel();             // the main program
void newhandler();          // run once per tick
void mainmenu();            // clears the screen and draws the menu, with pacenote at another pace
std::string pacenote();     // the menu's line of the pace played at another pace
void menuloop();            // until 9 or Esc
void shutdown(int status);  // closes the font, stops the ticks, text mode, exit
void instruct();            // the instructions screen, until a key
void gangtable();           // the hexadecimal multiplication table, until a key
