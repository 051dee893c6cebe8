// The keyboard as the game knows it: characters in code page 437, and PC
// scan codes for the keys that give none. Characters come from SDL's text
// input, so every keyboard layout types what its keys show; the other keys
// are judged from the physical key of each key-down alone.
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

const uint16_t sdl_cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

int sdl_tocp437(uint32_t ch)
{
    // Codes below 32 and 127 are control keys to the game, never typed
    // characters, whatever glyph the VGA has for them.
    for (int code = 32; code < 256; code++)
        if (code != 127 && sdl_cp437[code] == ch)
            return code;
    return -1;
}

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
        const int code = sdl_tocp437(ch);
        if (code >= 0)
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
