// The outbox: records that could not be written into a file of the game's
// (a score file whose lock another copy holds, a full disk, a planted
// file), kept in the player's private data folder until a later save
// writes them.
//
// The file ${XDG_DATA_HOME:-~/.local/share}/zindrako.outbox, mode 0600 (beside
// the default data folder, not in it: that may be a link to a class's), is
// made at its full size when a game starts (or a record first goes in),
// every later write going into space it holds already, so that a disk that
// has filled up since can still take a record; reading it makes nothing. It is 32 slots of 512 bytes:
//
//   byte 0        'W' for a record that waits; anything else is a free slot
//   byte 1        the record's length, at most 64
//   bytes 2-3     the length of the file's full path, at most 440, high byte first
//   bytes 4-67    the record
//   bytes 68-507  the full path of the file it is for
//   bytes 508-511 FNV-1a (32 bits, high byte first) of bytes 0-507
//
// A slot whose sum does not agree (one a crash cut short) is free. Each
// slot is written with one write and flushed; the file is locked (flock)
// while it is read or written.
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const int32_t slots = 32, slotsize = 512, recmax = 64, pathmax = 440;
const int oreclen = 1, opathlen = 2, orec = 4, opath = 68, osum = 508;

struct slot {
    uint8_t b[slotsize];
};

// What is known of the outbox since this run first used it.
bool used = false;
int32_t waiting = 0;
int32_t unkept = 0;                // records the caller holds that the outbox could not take
std::vector<std::string> targets;  // the files its records are for

uint32_t fnv(const uint8_t* p, int n)
{
    uint32_t h = 2166136261u;
    for (int k = 0; k < n; k++)
        h = (h ^ p[k]) * 16777619u;
    return h;
}

bool valid(const slot& s)
{
    const uint32_t sum = uint32_t(s.b[osum]) << 24 | uint32_t(s.b[osum + 1]) << 16 | uint32_t(s.b[osum + 2]) << 8 |
                         uint32_t(s.b[osum + 3]);
    const int pathlen = s.b[opathlen] << 8 | s.b[opathlen + 1];
    return s.b[0] == 'W' && s.b[oreclen] <= recmax && pathlen <= pathmax && sum == fnv(s.b, osum);
}

std::string pathof(const slot& s)
{
    return std::string(reinterpret_cast<const char*>(s.b + opath), size_t(s.b[opathlen] << 8 | s.b[opathlen + 1]));
}

std::string boxname()
{
    const std::string base = door_privatefolder();
    return base.empty() ? "" : base + "/zindrako.outbox";
}

// The outbox, open and locked; -1 when there is none to be had. With
// `make` it is made where missing, with the folders above it (0700), and
// brought to its full size where it is shorter; without, a missing one is
// left missing and nothing is made. Root makes and writes nothing in a
// folder tree of another user's. `usable` is how many slots it holds.
int openbox(int32_t& usable, bool make)
{
    const std::string base = door_privatefolder();
    if (base.empty() || !door_rootrefusal(base).empty())
        return -1;
    if (make) {
        for (size_t at = base.find('/', 1); at != std::string::npos; at = base.find('/', at + 1))
            mkdir(base.substr(0, at).c_str(), 0700);
        mkdir(base.c_str(), 0700);
    }
    const int fd = open(boxname().c_str(), O_RDWR | (make ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
    // Another copy of the player's holds it for a moment at most.
    bool locked = false;
    for (int k = 0; ok && k < 200 && !locked; k++) {
        locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            pf_sleepus(10000);
    }
    if (!ok || !locked) {
        close(fd);
        return -1;
    }
    if (make && st.st_size < slots * slotsize) {
        static const slot empty = {};
        for (int32_t k = int32_t(st.st_size / slotsize); k < slots; k++)
            if (pwrite(fd, empty.b, slotsize, off_t(k) * slotsize) != slotsize)
                break;
        fsync(fd);
        fstat(fd, &st);
    }
    usable = int32_t(st.st_size / slotsize);
    if (usable > slots)
        usable = slots;
    return fd;
}

bool readslot(int fd, int32_t k, slot& s) { return pread(fd, s.b, slotsize, off_t(k) * slotsize) == slotsize; }

bool writeslot(int fd, int32_t k, const slot& s)
{
    return pwrite(fd, s.b, slotsize, off_t(k) * slotsize) == slotsize && fdatasync(fd) == 0;
}

// Counts what waits, for the line at the end.
void tally(int fd, int32_t usable)
{
    used = true;
    waiting = 0;
    targets.clear();
    slot s;
    for (int32_t k = 0; k < usable; k++)
        if (readslot(fd, k, s) && valid(s)) {
            waiting++;
            const std::string p = pathof(s);
            bool known = false;
            for (const std::string& t : targets)
                known = known || t == p;
            if (!known)
                targets.push_back(p);
        }
}

std::string fullname(const char* name) { return pf_fullpath(name); }
}  // namespace

int pf_outboxput(const char* name, const void* rec, int32_t n)
{
    const std::string path = fullname(name);
    if (n < 0 || n > recmax || path.size() > size_t(pathmax))
        return -1;
    int32_t usable;
    const int fd = openbox(usable, true);
    if (fd < 0)
        return -1;
    int r = -1;
    slot s;
    for (int32_t k = 0; k < usable && r != 0; k++) {
        if (!readslot(fd, k, s) || valid(s))
            continue;
        slot w = {};
        w.b[0] = 'W';
        w.b[oreclen] = uint8_t(n);
        w.b[opathlen] = uint8_t(path.size() >> 8);
        w.b[opathlen + 1] = uint8_t(path.size());
        std::memcpy(w.b + orec, rec, size_t(n));
        std::memcpy(w.b + opath, path.data(), path.size());
        const uint32_t sum = fnv(w.b, osum);
        for (int j = 0; j < 4; j++)
            w.b[osum + j] = uint8_t(sum >> (24 - 8 * j));
        if (writeslot(fd, k, w))
            r = 0;
    }
    tally(fd, usable);
    close(fd);
    return r;
}

int32_t pf_outboxget(const char* name, void* recs, int32_t size, int32_t max)
{
    const std::string path = fullname(name);
    int32_t usable;
    const int fd = openbox(usable, false);
    if (fd < 0)
        return 0;
    int32_t got = 0;
    slot s;
    for (int32_t k = 0; k < usable && got < max; k++)
        if (readslot(fd, k, s) && valid(s) && s.b[oreclen] == size && pathof(s) == path)
            std::memcpy(static_cast<uint8_t*>(recs) + got++ * size, s.b + orec, size_t(size));
    tally(fd, usable);
    close(fd);
    return got;
}

void pf_outboxdrop(const char* name, const void* rec, int32_t n)
{
    const std::string path = fullname(name);
    int32_t usable;
    const int fd = openbox(usable, false);
    if (fd < 0)
        return;
    slot s;
    for (int32_t k = 0; k < usable; k++)
        if (readslot(fd, k, s) && valid(s) && s.b[oreclen] == n && pathof(s) == path &&
            std::memcmp(s.b + orec, rec, size_t(n)) == 0) {
            static const slot empty = {};
            writeslot(fd, k, empty);
            break;
        }
    tally(fd, usable);
    close(fd);
}

void pf_outboxreserve()
{
    int32_t usable;
    const int fd = openbox(usable, true);
    if (fd >= 0)
        close(fd);
}

void pf_outboxunkept(int32_t n) { unkept = n; }

std::string pf_outboxline()
{
    std::string lost;
    if (unkept > 0)
        lost = "zindrako: " + std::to_string(unkept) + (unkept == 1 ? " entry" : " entries") +
               " could not be saved, nor kept in " + (boxname().empty() ? "an outbox (no HOME)" : boxname()) + ": " +
               (unkept == 1 ? "it is" : "they are") + " lost";
    if (!used || waiting == 0)
        return lost;
    if (!lost.empty())
        lost += "\n";
    std::string line = lost + "zindrako: " + std::to_string(waiting) +
                       (waiting == 1 ? " entry waits" : " entries wait") + " in " + boxname() + " to be saved in ";
    for (size_t k = 0; k < targets.size(); k++)
        line += (k ? ", " : "") + targets[k];
    return line + ", which could not be written: the next game saves " + (waiting == 1 ? "it" : "them");
}
