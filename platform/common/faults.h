// The points where the tests make the machine fail: the writes, flushes and
// pauses of saves, the wait for a lock and the memory the program may hold.
// The shipped programs keep the table as it is, whose procedures do
// nothing; the test controls of platform/testing.h (platform/testing/, a
// library only the tests link) put theirs in its place.
#pragma once

#include <cstdint>

struct pf_faulttable {
    // How many of the n bytes a write may write before it fails as on a
    // full disk: n when it does not fail.
    int64_t (*writable)(int64_t n);
    // Whether the flush of a written file to the disk fails, as on a
    // failing disk.
    bool (*flushfails)();
    // Holds a save up after it has written its bytes and again after it
    // has flushed them, as a slow disk would.
    void (*savepause)();
    // How long pf_lock waits for a lock another copy holds, in
    // microseconds, instead of the `usual` wait.
    int64_t (*lockwait)(int64_t usual);
    // How many bytes of memory the program may hold at once; -1 for no
    // limit.
    int32_t (*memlimit)();
};

// The table in use.
const pf_faulttable& pf_faults();
// Puts `t` in the place of the table in use; null gives back the shipped
// one, which injects nothing.
void pf_setfaults(const pf_faulttable* t);
