// Test controls of the platform layer; the game never uses them. The faults
// (pf_test_memlimit... pf_test_lockwait) are in platform/testing/faults.cpp,
// a library only the tests link (platform_testing), which fills the table of
// fault points (platform/common/faults.h) the shipped programs leave empty;
// the key script's controls are the replay backend's.
#pragma once

#include <cstdint>

// How many bytes of memory the program may hold at once; -1 for no limit.
void pf_test_memlimit(int32_t bytes);

// The next pf_replacefile or pf_replacemade fails after writing `after`
// bytes of the temporary file, as on a full disk; -1 turns it off. It fires
// once.
void pf_test_writefault(int32_t after);

// The next flush to the disk of a file pf_replacefile has written fails, as
// on a failing disk; false turns it off. It fires once.
void pf_test_syncfault(bool on);

// Every save is held up this many milliseconds after writing its bytes and
// again after flushing them, as a slow disk would; 0 turns it off.
void pf_test_savedelay(int32_t ms);

// How long pf_lock waits for a lock another copy holds, in milliseconds;
// -1 gives back the usual 3 seconds.
void pf_test_lockwait(int32_t ms);

// Replay backend: replaces the rest of the key script with this one (same
// tokens as a replay script). Returns 0, or the line number of the first
// unknown token.
int pf_test_script(const char* script);

// Replay backend: once the script is used up, the key waits give these n
// character codes in turn, over and over, instead of ending the program;
// n = 0 turns it off. A cycle such as Enter, Esc ends every screen of the
// game.
void pf_test_endlesscycle(const uint8_t* codes, int n);

// The same with one code; -1 turns it off.
void pf_test_endlesskey(int code);

// Replay backend: the number of script tokens not yet used.
int pf_test_scriptleft();
