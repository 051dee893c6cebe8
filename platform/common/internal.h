// Shared between the backends; the game does not see this.
#pragma once

// Ends the program through the quit procedure the program registered (or
// pf_exit when there is none).
[[noreturn]] void pf_quit(int status);

struct pf_clock;
// The machine's own local date and time, for pf_now.
void pf_localnow(pf_clock* t);

// Runs hook(status, text) as the process ends through pf_exit: text is what
// pf_writeln wrote since the hook was set (the last 4 KB of it). The window
// backend shows start-up failures with it.
void pf_setexithook(void (*hook)(int status, const char* written));
