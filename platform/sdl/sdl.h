// What the files of the window backend share, and what its tests reach. The
// game never sees this.
#pragma once

#include <SDL.h>

#include <cstdint>

// ---- keys.cpp: from SDL's keyboard events to the game's key bytes ----------

// The Unicode character of each code page 437 code, all 256 of them (0..31
// and 127 as the glyphs the VGA shows for them).
extern const uint16_t sdl_cp437[256];

// The code page 437 code of a Unicode character, or -1 when the code page
// lacks it. Only printable codes are given: 32..126 and 128..255.
int sdl_tocp437(uint32_t ch);

// Decodes UTF-8 text and hands the code page 437 code of each character, in
// order, to put. Characters the code page lacks and malformed bytes are
// skipped.
void sdl_textbytes(const char* utf8, void (*put)(uint8_t));

// The bytes one key-down gives the game, from the physical key and the
// modifier state at that moment: a control character (Enter 13, Backspace 8,
// Esc 27, Tab 9), or 0 and a PC scan code for a key without a character, or
// nothing for a key whose character comes as text input. Returns how many
// bytes went to out (0..2).
int sdl_keybytes(SDL_Scancode key, uint16_t mod, uint8_t out[2]);

// True for the keys that toggle fullscreen: Alt+Enter, Alt+keypad Enter, F11.
bool sdl_fullscreenkey(SDL_Scancode key, uint16_t mod);

// ---- ticks.cpp -------------------------------------------------------------

// Nanoseconds from the start of the tick source to tick k, exact to the
// nanosecond below, for any k up to centuries of ticks.
int64_t sdl_tickns(int64_t k);

// ---- window.cpp ------------------------------------------------------------

// The open window, null while no window is open, and its renderer, null
// also while the backend draws into the window surface itself (unless the
// environment names a render driver or asks for framebuffer acceleration).
SDL_Window* sdl_window();
SDL_Renderer* sdl_renderer();

// Where the 4:3 picture lies in an output of w x h pixels: as large as fits,
// centred, the rest black.
SDL_Rect sdl_picture(int w, int h);
