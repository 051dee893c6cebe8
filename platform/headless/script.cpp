// Script tokens are separated by whitespace; '#' starts a comment to the end
// of the line. "text" types each character; key names type that key;
// key:N, wait:N and shot:NAME do what their names say.
#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
struct namedkey {
    const char* name;
    int32_t code;
};

// getkey codes: below 256 a character, 256 + scan code for an extended key.
const namedkey keynames[] = {
    {"Enter", 13},     {"Esc", 27},        {"Backspace", 8},   {"Tab", 9},          {"Space", 32},
    {"Up", 256 + 72},  {"Down", 256 + 80}, {"Left", 256 + 75}, {"Right", 256 + 77}, {"Home", 256 + 71},
    {"End", 256 + 79}, {"PgUp", 256 + 73}, {"PgDn", 256 + 81}, {"Ins", 256 + 82},   {"Del", 256 + 83},
    {"F1", 256 + 59},  {"F2", 256 + 60},   {"F3", 256 + 61},   {"F4", 256 + 62},    {"F5", 256 + 63},
    {"F6", 256 + 64},  {"F7", 256 + 65},   {"F8", 256 + 66},   {"F9", 256 + 67},    {"F10", 256 + 68},
};

// A whole decimal number within 0..limit.
bool number(const std::string& s, int64_t limit, int32_t& out)
{
    if (s.empty() || s.size() > 10)
        return false;
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    if (v > limit)
        return false;
    out = int32_t(v);
    return true;
}

bool plainname(const std::string& s)
{
    if (s.empty() || s[0] == '.')
        return false;
    for (char ch : s)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.'))
            return false;
    return true;
}

bool word(const std::string& w, std::vector<step>& steps)
{
    for (const namedkey& k : keynames)
        if (w == k.name) {
            steps.push_back({step_key, k.code, {}});
            return true;
        }
    int32_t n;
    if (w.rfind("key:", 0) == 0 && number(w.substr(4), 256 + 255, n) && n > 0) {
        steps.push_back({step_key, n, {}});
        return true;
    }
    if (w.rfind("wait:", 0) == 0 && number(w.substr(5), 0x7fffffff, n)) {
        steps.push_back({step_wait, n, {}});
        return true;
    }
    if (w.rfind("shot:", 0) == 0 && plainname(w.substr(5))) {
        steps.push_back({step_shot, 0, w.substr(5)});
        return true;
    }
    return false;
}
}  // namespace

bool parsescript(const std::string& text, std::vector<step>& steps, std::string& badtoken, int& badline)
{
    size_t i = 0;
    int line = 1;
    const size_t n = text.size();
    while (i < n) {
        char ch = text[i];
        if (ch == '\n') {
            line++;
            i++;
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            i++;
        } else if (ch == '#') {
            while (i < n && text[i] != '\n')
                i++;
        } else if (ch == '"') {
            int startline = line;
            size_t start = i++;
            bool closed = false;
            std::vector<step> typed;
            while (i < n) {
                char c = text[i];
                if (c == '"') {
                    closed = true;
                    i++;
                    break;
                }
                if (c == '\\' && i + 1 < n && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    c = text[i + 1];
                    i++;
                }
                if (c == '\n')
                    line++;
                typed.push_back({step_key, int32_t(static_cast<unsigned char>(c)), {}});
                i++;
            }
            // A text is one token: it must end with its quote, and at a token end.
            if (!closed || (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '#')) {
                size_t end = i;
                while (end < n && !std::isspace(static_cast<unsigned char>(text[end])))
                    end++;
                badtoken = text.substr(start, end - start);
                badline = startline;
                return false;
            }
            for (const step& s : typed)
                if (s.value != 0)
                    steps.push_back(s);
        } else {
            size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])))
                i++;
            std::string w = text.substr(start, i - start);
            if (!word(w, steps)) {
                badtoken = w;
                badline = line;
                return false;
            }
        }
    }
    return true;
}
