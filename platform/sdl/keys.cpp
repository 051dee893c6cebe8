// The keyboard as the game knows it: characters in code page 437, and PC
// scan codes for the keys that give none. Characters come from SDL's text
// input, so every keyboard layout types what its keys show; the other keys
// are judged from the physical key of each key-down alone.
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

namespace {
// One character from s, which advances past it; false (having skipped one
// byte) for a malformed sequence. Overlong forms, surrogates and values past
// U+10FFFF are malformed.
bool nextchar(const unsigned char*& s, uint32_t& ch)
{
    const unsigned char lead = *s++;
    int more;
    uint32_t min;
    if (lead < 0x80) {
        ch = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        ch = lead & 0x1F;
        more = 1;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        ch = lead & 0x0F;
        more = 2;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        ch = lead & 0x07;
        more = 3;
        min = 0x10000;
    } else {
        return false;
    }
    const unsigned char* p = s;
    for (int i = 0; i < more; i++, p++) {
        if ((*p & 0xC0) != 0x80)
            return false;  // also stops at the terminating 0
        ch = (ch << 6) | (*p & 0x3F);
    }
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return false;
    s = p;
    return true;
}

// Scan codes of the keys without a character, by physical key.
struct scankey {
    SDL_Scancode key;
    uint8_t scan;
};

const scankey navkeys[] = {
    {SDL_SCANCODE_UP, pf_scan_up},       {SDL_SCANCODE_DOWN, pf_scan_down},     {SDL_SCANCODE_LEFT, pf_scan_left},
    {SDL_SCANCODE_RIGHT, pf_scan_right}, {SDL_SCANCODE_HOME, pf_scan_home},     {SDL_SCANCODE_END, pf_scan_end},
    {SDL_SCANCODE_PAGEUP, pf_scan_pgup}, {SDL_SCANCODE_PAGEDOWN, pf_scan_pgdn}, {SDL_SCANCODE_INSERT, pf_scan_ins},
    {SDL_SCANCODE_DELETE, pf_scan_del},
};

// The keypad with Num Lock off is a second set of cursor keys; with Num Lock
// on its digits and point arrive as text.
const scankey padkeys[] = {
    {SDL_SCANCODE_KP_8, pf_scan_up},       {SDL_SCANCODE_KP_2, pf_scan_down}, {SDL_SCANCODE_KP_4, pf_scan_left},
    {SDL_SCANCODE_KP_6, pf_scan_right},    {SDL_SCANCODE_KP_7, pf_scan_home}, {SDL_SCANCODE_KP_1, pf_scan_end},
    {SDL_SCANCODE_KP_9, pf_scan_pgup},     {SDL_SCANCODE_KP_3, pf_scan_pgdn}, {SDL_SCANCODE_KP_0, pf_scan_ins},
    {SDL_SCANCODE_KP_PERIOD, pf_scan_del}, {SDL_SCANCODE_KP_5, pf_scan_pad5},
};
}  // namespace

void sdl_textbytes(const char* utf8, void (*put)(uint8_t))
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t ch;
        if (!nextchar(s, ch))
            continue;
        for (char code : pf_nearcp437(ch))
            put(uint8_t(code));
    }
}

int sdl_keybytes(SDL_Scancode key, uint16_t mod, uint8_t out[2])
{
    switch (key) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: out[0] = pf_enter; return 1;
    case SDL_SCANCODE_BACKSPACE: out[0] = pf_backspace; return 1;
    case SDL_SCANCODE_ESCAPE: out[0] = pf_esc; return 1;
    case SDL_SCANCODE_TAB: out[0] = pf_tab; return 1;
    default: break;
    }
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        out[0] = 0;
        out[1] = uint8_t(pf_scan_f1 + (key - SDL_SCANCODE_F1));
        return 2;
    }
    for (const scankey& k : navkeys)
        if (k.key == key) {
            out[0] = 0;
            out[1] = k.scan;
            return 2;
        }
    if (!(mod & KMOD_NUM))
        for (const scankey& k : padkeys)
            if (k.key == key) {
                out[0] = 0;
                out[1] = k.scan;
                return 2;
            }
    return 0;
}

bool sdl_fullscreenkey(SDL_Scancode key, uint16_t mod)
{
    if (key == SDL_SCANCODE_F11)
        return true;
    return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT);
}
