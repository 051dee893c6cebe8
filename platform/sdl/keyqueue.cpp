// The bytes taken from the window's events and not yet handed to the game:
// a ring of 64, a key's bytes put all together or not at all. An extended
// key is two bytes, 0 and its scan code, handed to the game one at a time.
#include "platform/sdl/sdl.h"

namespace {
uint8_t pending[64];
unsigned head = 0, count = 0;
bool second = false;  // the next byte is the scan code of an extended key
}  // namespace

void sdl_queuekey(const uint8_t* b, int n)
{
    if (count + unsigned(n) > sizeof pending)
        return;
    for (int i = 0; i < n; i++)
        pending[(head + count++) % sizeof pending] = b[i];
}

void sdl_queuebyte(uint8_t b) { sdl_queuekey(&b, 1); }

unsigned sdl_queued() { return count; }

uint8_t sdl_queuefront() { return pending[head]; }

bool sdl_midkey() { return second; }

uint8_t sdl_dequeue()
{
    const uint8_t b = pending[head];
    head = (head + 1) % sizeof pending;
    count--;
    second = !second && b == 0 && count > 0;
    return b;
}

void sdl_queueclear()
{
    head = count = 0;
    second = false;
}
