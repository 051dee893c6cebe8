// The player's settings, remembered between runs in
// ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf: a short text of
// "key = value" lines, '#' starting a comment (after a value, after a space).
// A line that is damaged or names no setting is ignored with one warning
// line on standard error saying what the key takes; it never stops the game,
// and neither does a file that cannot be read. Saving rewrites only the
// keys that changed, keeping a comment after their values, and every other
// line as the player wrote it, and it replaces the file whole
// (a temporary file renamed over it), so a crash or several copies of the
// game saving at once leave either the old file or a new one, never a mix.
#include "platform/common/settings.h"
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/scale.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {
const char* const template_ = "# ZINDRAKO settings: \"key = value\" lines; '#' starts a comment.\n"
                              "#   window = WIDTHxHEIGHT         the window's size, at least 320x240\n"
                              "#   fullscreen = yes | no         start in fullscreen\n"
                              "#   scaling = smooth | sharp | nearest\n"
                              "#                                 smooth: even pixels at any size (default);\n"
                              "#                                 sharp: whole multiples only, black around;\n"
                              "#                                 nearest: plain nearest-pixel stretch\n"
                              "#   data = DIR                    where the zindrako command keeps the scores\n"
                              "#   player = NAME                 who plays, in the journal (else the login name)\n"
                              "#   class = WORD                  the class word of the daily challenge\n"
                              "#   speak = yes | no              say the screen's texts (speech-dispatcher)\n"
                              "#   time = untimed | x2 ... x10   no answer clock, or one N times slower\n"
                              "#   palette = standard | contrast contrast: every text at 7:1 or more\n";

// A value of yes or no into the field, and the field as one.
template <bool pf_settings::*field> bool readyes(const std::string& v, pf_settings& s)
{
    if (v != "yes" && v != "no")
        return false;
    s.*field = v == "yes";
    return true;
}
template <bool pf_settings::*field> std::string writeyes(const pf_settings& s) { return s.*field ? "yes" : "no"; }

// A text of one line, not empty, into the field, and the field as it is.
template <std::string pf_settings::*field> bool readname(const std::string& v, pf_settings& s)
{
    if (v.empty() || v.find('\n') != std::string::npos)
        return false;
    s.*field = v;
    return true;
}
template <std::string pf_settings::*field> std::string writename(const pf_settings& s) { return s.*field; }

bool readwindow(const std::string& v, pf_settings& s)
{
    const size_t x = v.find('x');
    int64_t w, h;
    if (x == std::string::npos || !pf_wholenumber(v.substr(0, x), 320, 16384, &w) ||
        !pf_wholenumber(v.substr(x + 1), 240, 16384, &h))
        return false;
    s.width = int32_t(w);
    s.height = int32_t(h);
    return true;
}
std::string writewindow(const pf_settings& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

bool readscaling(const std::string& v, pf_settings& s)
{
    const int m = scale_named(v.c_str());
    if (m < 0)
        return false;
    s.scaling = m;
    return true;
}
std::string writescaling(const pf_settings& s) { return scale_name(s.scaling); }

bool readpace(const std::string& v, pf_settings& s)
{
    const int16_t p = door_pace(v);
    if (p < 0)
        return false;
    s.pace = p;
    return true;
}

bool readpalette(const std::string& v, pf_settings& s)
{
    if (v != "standard" && v != "contrast")
        return false;
    s.palette = v;
    return true;
}

// The settings, a row each: the key, what it takes (for the warning about a
// bad value), the reader of a value into its field, and for the keys the
// program saves, the bit that asks for the save and the writer of the
// field's value. A key whose value is empty is never added to the file.
struct row {
    const char* key;
    const char* takes;
    bool (*read)(const std::string& v, pf_settings& s);
    unsigned save;  // its bit of pf_savesettings's `which`; 0: read, never written
    std::string (*write)(const pf_settings& s);
};
const row rows[] = {
    {"window", "WIDTHxHEIGHT, at least 320x240 and at most 16384x16384", readwindow, pf_savewindow, writewindow},
    {"fullscreen", "yes or no", readyes<&pf_settings::fullscreen>, pf_savefullscreen,
     writeyes<&pf_settings::fullscreen>},
    {"scaling", "smooth, sharp or nearest", readscaling, pf_savescaling, writescaling},
    {"data", "a directory", readname<&pf_settings::data>, pf_savedata, writename<&pf_settings::data>},
    {"player", "a name", readname<&pf_settings::player>, 0, nullptr},
    {"class", "a word", readname<&pf_settings::classword>, 0, nullptr},
    {"speak", "yes or no", readyes<&pf_settings::speak>, 0, nullptr},
    {"time", "untimed or x1 to x10", readpace, 0, nullptr},
    {"palette", "standard or contrast", readpalette, 0, nullptr},
};

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        b--;
    return s.substr(a, b - a);
}

// The key of a line and its value; -1 for a comment or an empty line, -2
// for a line that is no setting. A comment after the value, with the space
// before it, goes to comment.
int parseline(const std::string& raw, std::string& value, std::string& comment)
{
    comment.clear();
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#')
        return -1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return -2;
    const std::string key = trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    // A comment may follow the value, after a space.
    for (size_t at = 1; at < value.size(); at++)
        if (value[at] == '#' && (value[at - 1] == ' ' || value[at - 1] == '\t')) {
            size_t from = at;
            while (from > 0 && (value[from - 1] == ' ' || value[from - 1] == '\t'))
                from--;
            comment = value.substr(from);
            value.resize(at);
            break;
        }
    value = trim(value);
    for (int k = 0; k < int(std::size(rows)); k++)
        if (key == rows[k].key)
            return k;
    return -2;
}

// The whole file: 1 when it was read, 0 when there is none, -1 when one
// stands there that cannot be read whole (no right to read it, a read
// error, more than a settings file ever holds, not a regular file), with
// why in `why`. A FIFO or a device is never waited on (pf_open).
int readtext(const std::string& path, std::string& text, std::string& why)
{
    text.clear();
    const int f = pf_open(path.c_str(), pf_read);
    if (f < 0) {
        const int failed = errno;
        const int stands = pf_whatstands(path.c_str());
        // Nothing there, or a link to nothing: no file yet.
        if (stands == 0)
            return 0;
        why = stands < 0 ? std::strerror(errno) : stands == 1 ? std::strerror(failed) : "not a regular file";
        return -1;
    }
    char buf[4096];
    int32_t n;
    while ((n = pf_readblock(f, buf, sizeof buf)) > 0 && text.size() <= 1 << 20)
        text.append(buf, size_t(n));
    pf_close(f);
    if (n < 0)
        why = "a read error";
    else if (text.size() > 1 << 20)
        why = "larger than a settings file ever is";
    return n < 0 || text.size() > 1 << 20 ? -1 : 1;
}

// The lines of a text, without their line ends.
std::vector<std::string> linesof(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

void pf_readsettings(const std::string& path, pf_settings& s, bool say)
{
    std::string text, why;
    if (path.empty())
        return;
    if (readtext(path, text, why) < 0 && say)
        std::fprintf(stderr, "zindrako: %s is skipped: %s\n", path.c_str(), why.c_str());
    int n = 0;
    for (const std::string& line : linesof(text)) {
        n++;
        std::string value, comment;
        const int key = parseline(line, value, comment);
        if (key == -1 || (key >= 0 && rows[key].read(value, s)) || !say)
            continue;
        if (key == -2)
            std::fprintf(stderr, "zindrako: %s line %d is ignored: not a setting\n", path.c_str(), n);
        else
            std::fprintf(stderr, "zindrako: %s line %d is ignored: %s takes %s, not '%s'\n", path.c_str(), n,
                         rows[key].key, rows[key].takes, value.c_str());
    }
}

int pf_savesettings(const std::string& path, const pf_settings& s, unsigned which)
{
    // Root writes nothing in another user's folder (their settings, with
    // sudo and their HOME): the rule of the data directory.
    if (path.empty() || which == 0 || !door_rootrefusal(pf_folderof(path)).empty())
        return -1;
    std::string old, text, why;
    // A file that stands there but cannot be read whole is the player's:
    // it is never replaced by what little could be read of it.
    const int got = readtext(path, old, why);
    if (got < 0)
        return -1;
    if (got == 0)
        old = template_;
    // Each changed key's line takes the new value; a key given twice keeps
    // its first line only; the rest stays as it is.
    unsigned done = 0;
    for (const std::string& line : linesof(old)) {
        std::string value, comment;
        const int key = parseline(line, value, comment);
        const unsigned bit = key >= 0 ? rows[key].save : 0;
        if (bit & which) {
            if (done & bit)
                continue;
            done |= bit;
            text += std::string(rows[key].key) + " = " + rows[key].write(s) + comment + "\n";
        } else {
            text += line + "\n";
        }
    }
    for (const row& r : rows)
        if ((r.save & which) && !(r.save & done) && !r.write(s).empty())
            text += std::string(r.key) + " = " + r.write(s) + "\n";
    if (!pf_makefolders(pf_folderof(path)))
        return -1;
    return pf_replacefile(path.c_str(), text.data(), int32_t(text.size()));
}
