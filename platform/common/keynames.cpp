#include "platform/common/keynames.h"

namespace {
struct namedkey {
    const char* name;
    int32_t code;
};

const namedkey keynames[] = {
    {"Enter", 13},     {"Esc", 27},        {"Backspace", 8},   {"Tab", 9},          {"Space", 32},
    {"Up", 256 + 72},  {"Down", 256 + 80}, {"Left", 256 + 75}, {"Right", 256 + 77}, {"Home", 256 + 71},
    {"End", 256 + 79}, {"PgUp", 256 + 73}, {"PgDn", 256 + 81}, {"Ins", 256 + 82},   {"Del", 256 + 83},
    {"F1", 256 + 59},  {"F2", 256 + 60},   {"F3", 256 + 61},   {"F4", 256 + 62},    {"F5", 256 + 63},
    {"F6", 256 + 64},  {"F7", 256 + 65},   {"F8", 256 + 66},   {"F9", 256 + 67},    {"F10", 256 + 68},
};
}  // namespace

int32_t keynamed(const std::string& name)
{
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
    if (code > 32 && code < 127) {
        std::string t = "\"";
        if (code == '"' || code == '\\')
            t += '\\';
        return t + char(code) + "\"";
    }
    return "key:" + std::to_string(code);
}
