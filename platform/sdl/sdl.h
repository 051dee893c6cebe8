// What the files of the window backend share, and what its tests reach. The
// game never sees this.
#pragma once

#include "platform/common/settings.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

// ---- keys.cpp: from SDL's keyboard events to the game's key bytes ----------

// Decodes UTF-8 text and hands the code page 437 code of each character, in
// order, to put: a letter the code page lacks as its nearest letters
// (pf_nearcp437). Other characters it lacks and malformed bytes are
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

// ---- present.cpp: the picture into the window ------------------------------

// Sets up the drawing into the newly opened window; 0, or why it cannot.
const char* sdl_presentopen(SDL_Window* window);
// Shows the screen in the window.
void sdl_present();
// The renderer's device was reset: its textures are gone.
void sdl_presentreset();
void sdl_presentclose();
// The renderer, null while no window is open and also while the backend
// draws into the window surface itself (unless the environment names a
// render driver or asks for framebuffer acceleration).
SDL_Renderer* sdl_renderer();

// ---- trace.cpp: timestamps for measuring -----------------------------------

// QUORVEL_TRACE=1 writes the wall-clock time of every key event and every
// step of each present to stderr.
extern bool sdl_tracing;
void sdl_traceinit();
void sdl_trace(const char* what, int w = 0, int h = 0);
// Watches SDL's queue for key-downs as they come in.
void sdl_tracewatch();

// ---- changes.cpp: the settings in force, saved when the window changes -----

// The settings in force, and the file they are saved to (empty: never).
extern pf_settings sdl_current;
extern std::string sdl_settingsfile;

// Notes settings changed (pf_save* bits) to be saved; whether any wait.
void sdl_changed(unsigned which);
bool sdl_unsaved();
// Writes the changed settings to the file (a line on standard error when it
// cannot) and forgets them.
void sdl_savechanges();

// ---- keyqueue.cpp: the bytes of the keys taken and not yet read --------------

// Puts the bytes of one key, all of them or, when the queue is full, none.
void sdl_queuekey(const uint8_t* b, int n);
void sdl_queuebyte(uint8_t b);
// How many bytes wait, the first of them, and the first taken off.
unsigned sdl_queued();
uint8_t sdl_queuefront();
uint8_t sdl_dequeue();
// True when the next byte is the scan code of the extended key whose 0 was
// the last byte taken.
bool sdl_midkey();
void sdl_queueclear();

// ---- the key wait's sleep: posix/xwait.cpp under X11, win32/wait.cpp -------

// Watches the window's X server connection, when it has one (null: none).
void sdl_xwatch(SDL_Window* window);
// The next event: SDL's own wait (sdl_waitevent), or under X11 a poll of
// the connection. A request to end from the system (pf_catchsignals)
// gives SDL_QUIT. False when the wait fails.
bool sdl_nextevent(SDL_Event& e);
// SDL's own wait for the next event, which looks for a request to end
// from the system every tenth of a second (wait.cpp).
bool sdl_waitevent(SDL_Event& e);
// Whether the player sees what the program writes on standard output (a
// terminal; on Windows a console window shown, not minimized), else a
// start-up failure is shown in a message box too (posix/ or win32/ output.cpp).
bool sdl_outputseen();
// The hints of the window's system, set before the window opens: on POSIX
// systems the window system's own framebuffer and the window's class
// (posix/hints.cpp), on Windows SDL's renderer (win32/hints.cpp).
void sdl_systemhints();
// Runs body, the key wait, guarded against the X server's connection lost
// meanwhile: false when it was, and body went no further (without the
// guard Xlib ends the process); once lost, nothing may ask the server for
// anything more.
bool sdl_xguarded(void (*body)());
bool sdl_xgone();
// Whether the window has been destroyed by another client, which the
// event `e` (null: none) may tell; the window then counts as closed.
bool sdl_xdestroyed(const SDL_Event* e = nullptr);

// ---- events.cpp: the key wait and the window's events ----------------------

// The window closed: what the events knew of it goes (a fullscreen being
// left, whose size events the next window never has).
void sdl_eventsclosed();

// ---- screenshot.cpp: F12 ----------------------------------------------------

// Writes the screen to screenshots/ and says where on standard error.
void sdl_screenshot();

// ---- hush.cpp: standard error kept from the player while SDL starts -------

struct sdl_hushed {
    int saved = -1;
    std::FILE* kept = nullptr;
};
// Standard error goes to a temporary file until sdl_unhush, which writes
// what was said there to standard error again when giveback is true.
sdl_hushed sdl_hush();
void sdl_unhush(sdl_hushed& h, bool giveback);

// ---- icon.cpp: the window's icon --------------------------------------------

void sdl_seticon(SDL_Window* window);

// ---- window.cpp: the window -------------------------------------------------

// The screen buffer.
extern uint8_t sdl_screen[64000];

// The open window, null while no window is open.
SDL_Window* sdl_window();

// Shows a start-up failure in a message box.
void sdl_showfailure(const char* text);

// ---- speech.cpp: the screen's texts said (--speak) ---------------------------

// Says the texts reported since the last key wait, when speech is on; the
// key wait calls it either way.
void sdl_speak();

// ---- posix/speech.cpp, win32/speech.cpp: the system's speaker ---------------

// Connects to the system's speaker (speech-dispatcher, loading its library;
// the system's voice on Windows); where it cannot be had, one line on
// standard error says so and the game plays silent.
void sdl_speechopen();
// Says `text` (the texts of a key wait, a line each), cutting short what
// is still being said; nothing when speech is off.
void sdl_say(const std::string& text);
