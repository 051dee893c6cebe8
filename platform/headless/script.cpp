// Script tokens are separated by whitespace; '#' starts a comment to the end
// of the line. "text" types each character; key names type that key;
// key:N, wait:N and shot:NAME do what their names say; Close closes the
// window, and hold waits for a signal.
#include "platform/headless/script.h"
#include "platform/common/keynames.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
// The replay puts the name between its directory and ".png", so a slash or a leading dot is
// refused: the shot stays in that directory.
bool plainname(const std::string& s)
{
    if (s.empty() || s[0] == '.')
        return false;
    for (char ch : s)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.'))
            return false;
    return true;
}

// Appends the step of one unquoted token; false leaves steps as they were. Key names are tried
// before the other forms.
bool word(const std::string& w, std::vector<step>& steps)
{
    const int32_t named = keynamed(w);
    if (named >= 0) {
        steps.push_back({step_key, named, {}});
        return true;
    }
    int64_t n;
    if (w == "Close" || w == "hold") {
        steps.push_back({w == "Close" ? step_close : step_hold, 0, {}});
        return true;
    }
    // Codes from 256 stand for keys without a character: key:315 is 256 + 59, which pf_readkey
    // gives as 0 and then 59 (F1).
    if (w.rfind("key:", 0) == 0 && pf_wholenumber(w.substr(4), 1, 256 + 255, &n)) {
        steps.push_back({step_key, int32_t(n), {}});
        return true;
    }
    if (w.rfind("wait:", 0) == 0 && pf_wholenumber(w.substr(5), 0, INT32_MAX, &n)) {
        steps.push_back({step_wait, int32_t(n), {}});
        return true;
    }
    if (w.rfind("shot:", 0) == 0 && plainname(w.substr(5))) {
        steps.push_back({step_shot, 0, w.substr(5)});
        return true;
    }
    return false;
}
}  // namespace

// On failure the steps of earlier tokens stay in the vector, so loadscript parses into one of its
// own and keeps the old script.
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
            // Stops at the newline itself, which the first branch then counts.
            while (i < n && text[i] != '\n')
                i++;
        } else if (ch == '"') {
            // A text may span lines; an error names the line of its opening quote.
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
                // Through unsigned char, bytes 128 to 255 keep their codes instead of turning
                // negative.
                typed.push_back({step_key, int32_t(static_cast<unsigned char>(c)), {}});
                i++;
            }
            // A text is one token: it must end with its quote, and at a token end.
            if (!closed || (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '#')) {
                // The token named runs on to the next whitespace: "ab"cd is reported whole.
                // Without a closing quote it is the rest of the script.
                size_t end = i;
                while (end < n && !std::isspace(static_cast<unsigned char>(text[end])))
                    end++;
                badtoken = text.substr(start, end - start);
                badline = startline;
                return false;
            }
            // A zero byte is dropped, since pf_readkey would hand it over as the 0 that announces
            // a scan code.
            for (const step& s : typed)
                if (s.value != 0)
                    steps.push_back(s);
        } else {
            // Only whitespace ends such a token, so a # inside it starts no comment: wait:5#x is
            // one token.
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
