// The outbox: records that could not be written into a file of the game's
// (a score file whose lock another copy holds, a full disk, a planted
// file), kept in the player's private data folder until a later save
// writes them.
//
// Two files in ${XDG_DATA_HOME:-~/.local/share} (beside the default data
// folder, not in it: that may be a link to a class's), mode 0600, each made
// at its full size when a game starts (or a record first goes in), every
// later write going into space it holds already, so that a disk that has
// filled up since can still take a record; reading them makes nothing.
//
// zindrako.outbox, score entries: 256 slots of 512 bytes (earlier versions
// made 32, which are read as they are and grown):
//
//   byte 0        'W' for a record that waits; anything else is a free slot
//   byte 1        the record's length, at most 64
//   bytes 2-3     the length of the file's full path, at most 440, high byte first
//   bytes 4-67    the record
//   bytes 68-507  the full path of the file it is for
//   bytes 500-507 where the path leaves them free: when the record came
//                 (seconds since 1970, high byte first), 0 when not known
//   bytes 508-511 FNV-1a (32 bits, high byte first) of bytes 0-507
//
// zindrako.outbox.lines, journal lines: 512 slots of 1024 bytes:
//
//   byte 0         'W' for a line that waits; anything else is a free slot
//   bytes 1-2      the line's length, at most 555
//   bytes 3-4      the length of the file's full path, at most 440
//   bytes 5-12     when the line came, as above
//   bytes 13-20    1 + the file's length just before the last try to
//                  append the line, 0 before any try
//   bytes 21-24    its number in the order the lines came
//   bytes 25-464   the path
//   bytes 465-1019 the line
//   bytes 1020-1023 FNV-1a of bytes 0-1019
//
// Numbers are high byte first. A slot whose sum does not agree (one a
// crash cut short) is free. Each slot is written with one write and
// flushed; a file is locked while it is read or written, a send of lines
// from its first look to its last write (pf_boxopen).
#include "platform/common/datadir.h"
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
// Where the fields of a box's slots lie.
struct layout {
    const char* file;
    int32_t slots, size;
    int lenbytes;  // bytes of the record's length, from byte 1; the path's length follows
    int orec, recmax, opath, pathmax, otime, otried, oseq, osum;
};
const layout entrybox = {"zindrako.outbox", pf_outboxslots, 512, 1, 4, 64, 68, 440, 500, -1, -1, 508};
const layout linebox = {"zindrako.outbox.lines", 512, 1024, 2, 465, 555, 25, 440, 5, 13, 21, 1020};

// A record that waits for a folder that no longer exists is dropped this
// long after it came: the folder of a network share or a stick that is
// away for a day comes back; one gone for a month does not.
const int64_t gonesecs = 30 * 24 * 3600;

// What is known of a box since this run first used it, for the line at
// the end.
struct seen {
    bool used = false;
    int32_t waiting = 0;
    std::vector<std::string> targets;  // the files its records are for
    std::vector<std::string> dropped;  // the lines telling of records dropped
};
seen entriesseen, linesseen;
int32_t unkept = 0;  // entries the caller holds that the outbox could not take

// Lines that could not go into the box (no private folder, the box full)
// wait here until they are appended or the program ends; beyond `heldmax`
// they are lost, and counted.
struct heldline {
    std::string path, line;
    int64_t tried;  // as in a slot
};
std::vector<heldline> held;
const size_t heldmax = 4096;
int32_t lineslost = 0;

seen& seenof(const layout& l) { return &l == &entrybox ? entriesseen : linesseen; }

uint64_t getn(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int k = 0; k < n; k++)
        v = v << 8 | p[k];
    return v;
}

void putn(uint8_t* p, int n, uint64_t v)
{
    for (int k = n - 1; k >= 0; k--, v >>= 8)
        p[k] = uint8_t(v);
}

uint32_t fnv(const uint8_t* p, int n)
{
    uint32_t h = 2166136261u;
    for (int k = 0; k < n; k++)
        h = (h ^ p[k]) * 16777619u;
    return h;
}

int32_t reclen(const layout& l, const uint8_t* s) { return int32_t(getn(s + 1, l.lenbytes)); }

int32_t pathlen(const layout& l, const uint8_t* s) { return int32_t(getn(s + 1 + l.lenbytes, 2)); }

bool valid(const layout& l, const uint8_t* s)
{
    return s[0] == 'W' && reclen(l, s) <= l.recmax && pathlen(l, s) <= l.pathmax &&
           getn(s + l.osum, 4) == fnv(s, l.osum);
}

std::string pathof(const layout& l, const uint8_t* s)
{
    return std::string(reinterpret_cast<const char*>(s + l.opath), size_t(pathlen(l, s)));
}

std::string recof(const layout& l, const uint8_t* s)
{
    return std::string(reinterpret_cast<const char*>(s + l.orec), size_t(reclen(l, s)));
}

// Whether the slot has room for its time: the entries' slots have it only
// where the path ends before it.
bool timed(const layout& l, const uint8_t* s) { return l.otime >= l.opath + pathlen(l, s) || l.otime < l.opath; }

int64_t timeof(const layout& l, const uint8_t* s) { return timed(l, s) ? int64_t(getn(s + l.otime, 8)) : 0; }

void seal(const layout& l, uint8_t* s) { putn(s + l.osum, 4, fnv(s, l.osum)); }

std::string boxname(const layout& l)
{
    const std::string base = door_privatefolder();
    return base.empty() ? "" : pf_pathin(base, l.file);
}

std::string dirof(const std::string& path)
{
    const std::string folder = pf_folderof(path);
    return folder.empty() ? "/" : folder;
}

// A box, open and locked, its slots read into `img`.
struct box {
    const layout& l;
    int fd = -1;
    std::vector<uint8_t> img;
    int32_t usable = 0;

    explicit box(const layout& lay) : l(lay) {}
    ~box()
    {
        if (fd >= 0)
            pf_close(fd);
    }
    uint8_t* slot(int32_t k) { return img.data() + size_t(k) * size_t(l.size); }
    // Writes slot k as it stands in img, flushed unless `later` (a batch
    // flushes once, with flush()).
    bool write(int32_t k, bool later = false)
    {
        if (!pf_writeat(fd, int64_t(k) * l.size, slot(k), l.size))
            return false;
        return later || pf_syncdata(fd);
    }
    bool flush() { return pf_syncdata(fd); }
    void free(int32_t k, bool later = false)
    {
        std::memset(slot(k), 0, size_t(l.size));
        write(k, later);
    }
};

// Opens the box; false when there is none to be had. With `make` it is
// made where missing and brought to its full size (pf_boxopen); without, a
// missing one is left missing and nothing is made. Root makes and writes
// nothing in a folder tree of another user's.
bool openbox(box& b, bool make)
{
    const std::string base = door_privatefolder();
    if (base.empty() || !door_rootrefusal(base).empty())
        return false;
    const int64_t full = int64_t(b.l.slots) * b.l.size;
    int64_t size = 0;
    b.fd = pf_boxopen(base, boxname(b.l), make, b.l.size, full, size);
    if (b.fd < 0)
        return false;
    b.usable = int32_t(std::min(size, full) / b.l.size);
    b.img.assign(size_t(b.usable) * size_t(b.l.size), 0);
    if (pf_readat(b.fd, 0, b.img.data(), int32_t(b.img.size())) < 0)
        b.img.assign(b.img.size(), 0);
    return true;
}

// Counts what waits, for the line at the end.
void tally(box& b)
{
    seen& s = seenof(b.l);
    s.used = true;
    s.waiting = 0;
    s.targets.clear();
    for (int32_t k = 0; k < b.usable; k++)
        if (valid(b.l, b.slot(k))) {
            s.waiting++;
            const std::string p = pathof(b.l, b.slot(k));
            if (std::find(s.targets.begin(), s.targets.end(), p) == s.targets.end())
                s.targets.push_back(p);
        }
}

// Frees the slots of records whose folder no longer exists, once they have
// waited `gonesecs`; one whose time is not known (an earlier version's) is
// given the present as its time when its folder is first found missing.
void expire(box& b)
{
    const int64_t now = int64_t(time(nullptr));
    std::vector<std::string> gone, there;
    struct drop {
        std::string path;
        int32_t n;
        int64_t since;
    };
    std::vector<drop> drops;
    for (int32_t k = 0; k < b.usable; k++) {
        uint8_t* s = b.slot(k);
        if (!valid(b.l, s))
            continue;
        const std::string path = pathof(b.l, s), folder = dirof(path);
        bool missing = std::find(gone.begin(), gone.end(), folder) != gone.end();
        if (!missing && std::find(there.begin(), there.end(), folder) == there.end()) {
            missing = pf_whatstands(folder.c_str()) == 0;
            (missing ? gone : there).push_back(folder);
        }
        if (!missing)
            continue;
        const int64_t t = timeof(b.l, s);
        if (t == 0 && timed(b.l, s)) {
            putn(s + b.l.otime, 8, uint64_t(now));
            seal(b.l, s);
            b.write(k);
        } else if (t > 0 && now - t >= gonesecs) {
            auto d = std::find_if(drops.begin(), drops.end(), [&](const drop& x) { return x.path == path; });
            if (d == drops.end())
                drops.push_back({path, 1, t});
            else
                d->n++, d->since = std::min(d->since, t);
            b.free(k);
        }
    }
    const bool lines = &b.l == &linebox;
    for (const drop& d : drops)
        seenof(b.l).dropped.push_back(
            "zindrako: " + std::to_string(d.n) +
            (lines ? (d.n == 1 ? " journal line" : " journal lines") : (d.n == 1 ? " entry" : " entries")) +
            " that waited in " + boxname(b.l) + " since " + pf_localday(d.since) + " for " + d.path +
            ", whose folder no longer exists, " + (d.n == 1 ? "is" : "are") + " dropped");
}

std::string fullname(const char* name) { return pf_fullpath(name); }

// Keeps the record in a free slot of the box; 0 when it is on the disk.
int put(const layout& l, const std::string& path, const void* rec, int32_t n)
{
    if (n < 0 || n > l.recmax || path.size() > size_t(l.pathmax))
        return -1;
    box b(l);
    if (!openbox(b, true))
        return -1;
    expire(b);
    uint32_t seq = 0;
    if (l.oseq >= 0)
        for (int32_t k = 0; k < b.usable; k++)
            if (valid(l, b.slot(k)))
                seq = std::max(seq, uint32_t(getn(b.slot(k) + l.oseq, 4)) + 1);
    int r = -1;
    for (int32_t k = 0; k < b.usable && r != 0; k++) {
        uint8_t* s = b.slot(k);
        if (valid(l, s))
            continue;
        std::memset(s, 0, size_t(l.size));
        s[0] = 'W';
        putn(s + 1, l.lenbytes, uint64_t(n));
        putn(s + 1 + l.lenbytes, 2, path.size());
        std::memcpy(s + l.orec, rec, size_t(n));
        std::memcpy(s + l.opath, path.data(), path.size());
        if (timed(l, s))
            putn(s + l.otime, 8, uint64_t(time(nullptr)));
        if (l.oseq >= 0)
            putn(s + l.oseq, 4, seq);
        seal(l, s);
        if (b.write(k))
            r = 0;
        else
            std::memset(s, 0, size_t(l.size));
    }
    tally(b);
    return r;
}

// Whether `line` stands whole in the open file at `from` or a little after
// it, at the start of a line: where an append of it that was reported
// failed (or never reported, the program killed) may have put it.
bool appended(int fd, int64_t from, const std::string& line)
{
    const int64_t window = 1 << 20;
    const int64_t size = fd < 0 ? -1 : pf_filelength(fd);
    if (size < 0 || from < 0 || from >= size)
        return false;
    const int64_t start = from > 0 ? from - 1 : 0;
    std::string text(size_t(std::min<int64_t>(size - start, window + int64_t(line.size()) + 1)), '\0');
    const int32_t got = pf_readat(fd, start, text.data(), int32_t(text.size()));
    if (got <= 0)
        return false;
    text.resize(size_t(got));
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        if ((at == 0 && start == 0) || (at > 0 && text[at - 1] == '\n'))
            return true;
    return false;
}

// A send of the lines that wait for one file: the box's slots and the held
// lines for it, those that an earlier try did not append after all, and
// the file's length before this try.
struct linesend {
    std::vector<int32_t> slots;  // in the order the lines came
    std::vector<size_t> mine;    // indices into `held`
    std::vector<int32_t> tosend;
    std::vector<size_t> heldsend;
    int64_t before = 0;
};

// The slots of the box that wait for `path`, in the order their lines came.
std::vector<int32_t> waitingfor(box& b, const std::string& path)
{
    std::vector<int32_t> slots;
    for (int32_t k = 0; k < b.usable; k++)
        if (valid(linebox, b.slot(k)) && pathof(linebox, b.slot(k)) == path)
            slots.push_back(k);
    std::sort(slots.begin(), slots.end(), [&b](int32_t x, int32_t y) {
        return getn(b.slot(x) + linebox.oseq, 4) < getn(b.slot(y) + linebox.oseq, 4);
    });
    return slots;
}

std::vector<size_t> heldfor(const std::string& path)
{
    std::vector<size_t> mine;
    for (size_t k = 0; k < held.size(); k++)
        if (held[k].path == path)
            mine.push_back(k);
    return mine;
}

// A line an earlier try may have appended after all is looked for where
// that try began; one found there is not appended again (its slot is
// freed, flushed with the marks). A file that is there but cannot be read
// (a link in a shared folder) is not appended to either, false: where the
// try began would not be known.
bool lookback(box& b, const char* name, linesend& s)
{
    const int journal = pf_open(name, pf_read);
    if (journal < 0 && errno != ENOENT)
        return false;
    for (int32_t k : s.slots) {
        const uint64_t tried = getn(b.slot(k) + linebox.otried, 8);
        if (tried > 0 && appended(journal, int64_t(tried - 1), recof(linebox, b.slot(k))))
            b.free(k, true);
        else
            s.tosend.push_back(k);
    }
    for (size_t k : s.mine)
        if (!(held[k].tried > 0 && appended(journal, held[k].tried - 1, held[k].line)))
            s.heldsend.push_back(k);
    const int64_t length = journal >= 0 ? pf_filelength(journal) : -1;
    s.before = length >= 0 ? length : 0;
    if (journal >= 0)
        pf_close(journal);
    return true;
}

// Marks the try on each line before it is made (a slot only where its
// mark changes) and returns the bytes to append.
std::string marktry(box& b, bool boxed, const linesend& s)
{
    std::string bytes;
    for (int32_t k : s.tosend) {
        uint8_t* slot = b.slot(k);
        if (getn(slot + linebox.otried, 8) != uint64_t(s.before + 1)) {
            putn(slot + linebox.otried, 8, uint64_t(s.before + 1));
            seal(linebox, slot);
            b.write(k, true);
        }
        bytes += recof(linebox, slot);
    }
    if (boxed)
        b.flush();
    for (size_t k : s.heldsend) {
        held[k].tried = s.before + 1;
        bytes += held[k].line;
    }
    return bytes;
}

// Forgets the lines of a send that went into the file, or were found there.
void forgetsent(box& b, bool boxed, const linesend& s)
{
    for (int32_t k : s.tosend)
        b.free(k, true);
    if (boxed)
        b.flush();
    for (size_t k = s.mine.size(); k-- > 0;)
        held.erase(held.begin() + std::ptrdiff_t(s.mine[k]));
}

// Appends what waits for the file `name`, box and held lines, in the order
// they came: 0 when nothing waits or all of it is in the file.
int sendwaiting(box& b, bool boxed, const char* name, const char* head, const char* mend)
{
    const std::string path = fullname(name);
    linesend s;
    s.slots = waitingfor(b, path);
    s.mine = heldfor(path);
    if (s.slots.empty() && s.mine.empty())
        return 0;
    if (!lookback(b, name, s))
        return -1;
    const std::string bytes = marktry(b, boxed, s);
    if (!bytes.empty() && pf_appendfile(name, bytes.data(), int32_t(bytes.size()), head, mend) != 0)
        return -1;
    forgetsent(b, boxed, s);
    return 0;
}
}  // namespace

int pf_outboxput(const char* name, const void* rec, int32_t n) { return put(entrybox, fullname(name), rec, n); }

int32_t pf_outboxget(const char* name, void* recs, int32_t size, int32_t max)
{
    const std::string path = fullname(name);
    box b(entrybox);
    if (!openbox(b, false))
        return 0;
    int32_t got = 0;
    for (int32_t k = 0; k < b.usable && got < max; k++) {
        const uint8_t* s = b.slot(k);
        if (valid(b.l, s) && reclen(b.l, s) == size && pathof(b.l, s) == path)
            std::memcpy(static_cast<uint8_t*>(recs) + got++ * size, s + b.l.orec, size_t(size));
    }
    tally(b);
    return got;
}

void pf_outboxdrop(const char* name, const void* rec, int32_t n)
{
    const std::string path = fullname(name);
    box b(entrybox);
    if (!openbox(b, false))
        return;
    for (int32_t k = 0; k < b.usable; k++) {
        const uint8_t* s = b.slot(k);
        if (valid(b.l, s) && reclen(b.l, s) == n && pathof(b.l, s) == path &&
            std::memcmp(s + b.l.orec, rec, size_t(n)) == 0) {
            b.free(k);
            break;
        }
    }
    tally(b);
}

void pf_outboxreserve()
{
    for (const layout* l : {&entrybox, &linebox}) {
        box b(*l);
        if (openbox(b, true))
            expire(b);
    }
}

void pf_outboxunkept(int32_t n) { unkept = n; }

void pf_linewait(const char* name, const void* line, int32_t n)
{
    const std::string path = fullname(name);
    if (put(linebox, path, line, n) == 0)
        return;
    if (held.size() < heldmax)
        held.push_back({path, std::string(static_cast<const char*>(line), size_t(n)), 0});
    else
        lineslost++;
}

int pf_linessend(const char* name, const char* head, const char* mend)
{
    box b(linebox);
    const bool boxed = openbox(b, false);
    const int r = sendwaiting(b, boxed, name, head, mend);
    if (boxed)
        tally(b);
    return r;
}

std::string pf_outboxline()
{
    std::string said;
    auto add = [&said](const std::string& line) {
        if (!line.empty())
            said += (said.empty() ? "" : "\n") + line;
    };
    for (const seen* s : {&entriesseen, &linesseen})
        for (const std::string& d : s->dropped)
            add(d);
    if (unkept > 0)
        add("zindrako: " + std::to_string(unkept) + (unkept == 1 ? " entry" : " entries") +
            " could not be saved, nor kept in " +
            (boxname(entrybox).empty() ? "an outbox (no HOME)" : boxname(entrybox)) + ": " +
            (unkept == 1 ? "it is" : "they are") + " lost");
    if (entriesseen.used && entriesseen.waiting > 0) {
        const int32_t n = entriesseen.waiting;
        std::string line = "zindrako: " + std::to_string(n) + (n == 1 ? " entry waits" : " entries wait") + " in " +
                           boxname(entrybox) + " to be saved in ";
        for (size_t k = 0; k < entriesseen.targets.size(); k++)
            line += (k ? ", " : "") + entriesseen.targets[k];
        add(line + ", which could not be written: the next game saves " + (n == 1 ? "it" : "them"));
    }
    const int32_t lost = int32_t(held.size()) + lineslost;
    if (lost > 0) {
        std::vector<std::string> files;
        for (const heldline& h : held)
            if (std::find(files.begin(), files.end(), h.path) == files.end())
                files.push_back(h.path);
        std::string line = "zindrako: " + std::to_string(lost) + (lost == 1 ? " journal line" : " journal lines") +
                           " could not be written";
        for (size_t k = 0; k < files.size(); k++)
            line += (k ? ", " : " to ") + files[k];
        add(line + ", nor kept in " + (boxname(linebox).empty() ? "an outbox (no HOME)" : boxname(linebox)) + ": " +
            (lost == 1 ? "it is" : "they are") + " lost");
    }
    if (linesseen.used && linesseen.waiting > 0) {
        const int32_t n = linesseen.waiting;
        std::string line = "zindrako: " + std::to_string(n) + (n == 1 ? " journal line waits" : " journal lines wait") +
                           " in " + boxname(linebox) + " to be written to ";
        for (size_t k = 0; k < linesseen.targets.size(); k++)
            line += (k ? ", " : "") + linesseen.targets[k];
        add(line + ", which could not be written: the next game writes " + (n == 1 ? "it" : "them"));
    }
    return said;
}
