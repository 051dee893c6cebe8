/*
 * Translates between key names and key codes by searching one table in both directions, so a name
 * that keytoken writes gives the same code back through keynamed.
 */
#include "platform/common/keynames.h"
#include "platform/platform.h"

namespace {
struct namedkey {
    const char* name;
    int32_t code;
};

const int x = 256;  // an extended key: 256 + its scan code

const namedkey keynames[] = {
    {"Enter", pf_enter},
    {"Esc", pf_esc},
    {"Backspace", pf_backspace},
    {"Tab", pf_tab},
    {"Space", ' '},
    {"Up", x + pf_scan_up},
    {"Down", x + pf_scan_down},
    {"Left", x + pf_scan_left},
    {"Right", x + pf_scan_right},
    {"Home", x + pf_scan_home},
    {"End", x + pf_scan_end},
    {"PgUp", x + pf_scan_pgup},
    {"PgDn", x + pf_scan_pgdn},
    {"Ins", x + pf_scan_ins},
    {"Del", x + pf_scan_del},
    {"F1", x + pf_scan_f1},
    {"F2", x + pf_scan_f1 + 1},
    {"F3", x + pf_scan_f1 + 2},
    {"F4", x + pf_scan_f1 + 3},
    {"F5", x + pf_scan_f1 + 4},
    {"F6", x + pf_scan_f1 + 5},
    {"F7", x + pf_scan_f1 + 6},
    {"F8", x + pf_scan_f1 + 7},
    {"F9", x + pf_scan_f1 + 8},
    {"F10", x + pf_scan_f1 + 9},
};
}  // namespace

int32_t keynamed(const std::string& name)
{
    // The match is exact, case included: "esc" finds nothing and gives -1.
    for (const namedkey& k : keynames)
        if (name == k.name)
            return k.code;
    return -1;
}

std::string keytoken(int32_t code)
{
    for (const namedkey& k : keynames)
        if (code == k.code)
            return k.name;
    // Space (32) is left out because the table has already answered for it.
    if (code > 32 && code < 127) {
        std::string t = "\"";
        // Without the backslash a quote would end the token early; code 34 becomes "\"", four
        // characters.
        if (code == '"' || code == '\\')
            t += '\\';
        return t + char(code) + "\"";
    }
    // Codes with neither name nor printable character keep their number: 200 gives key:200.
    return "key:" + std::to_string(code);
}
