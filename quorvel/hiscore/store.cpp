// The score image: seven tables of 200 entries of 43 bytes, one flat block
// of 60200 bytes that is also, byte for byte, the file QUORVEL.HSC.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/hiscore/hsclayout.h"

#include <string>
#include <vector>

namespace {

const char* const hifile = "QUORVEL.HSC";
const int32_t hisize = hsc_size;
const uint16_t tablesize = hsc_tablesize;
const uint16_t entrysize = hsc_entrysize;

uint8_t* hiscore = nullptr;

// An entry of a table: the table, then its 43 bytes. Entries that could
// not be saved wait in the platform's outbox in this form; those that
// could not even go there are kept here, oldest first, for this copy's
// next save.
struct newentry {
    uint8_t mode;
    uint8_t bytes[entrysize];
};
const int32_t recsize = 1 + entrysize;
std::vector<newentry> unsaved;

uint16_t storehi(const newentry* fresh, uint16_t at);

uint16_t offset(uint16_t mode, uint16_t place, uint16_t pos)
{
    return uint16_t(mode * tablesize + place * entrysize + pos);
}

}  // namespace

namespace {
// The image given back and made again, all tables empty.
void emptyhi()
{
    freehi();
    if (pf_maxavail() < hisize) {
        pf_writeln("Not enough memory for my proooof hisystem!!");
        pf_exit(1);
    }
    hiscore = static_cast<uint8_t*>(pf_getmem(hisize));
    if (hiscore == nullptr) {
        pf_writeln("Not enough memory for my proooof hisystem!!");
        pf_exit(1);
    }
    for (int32_t k = 0; k < hisize; k++)
        hiscore[k] = 0;
}
}  // namespace

// Start-up calls this once. A second call (the tests make them) starts over
// as the first did: the image it had is given back before the check.
void loadhi()
{
    emptyhi();
    int f = pf_open(hifile, pf_readwrite);
    if (f >= 0) {
        // The whole image in one piece; whatever lies beyond it is ignored.
        // A read that stops short (short file, read error) must not leave a
        // half-loaded table behind, so the program ends here.
        const int32_t got = pf_readblock(f, hiscore, hisize);
        pf_close(f);
        if (got < hisize) {
            const std::string why = std::string(pf_fullpath(hifile)) + " is shorter than " + std::to_string(hisize) +
                                    " bytes or could not be read: move it aside, and the game starts with empty tables";
            pf_writeln(why.c_str());
            pf_exit(100);
        }
    }
    // No file, or one we may not write: the tables start empty. Entries
    // that wait from earlier games are saved now, and room is made for
    // those of this game that may come to wait.
    pf_outboxreserve();
    storehi(nullptr, hsc_entries);
}

void freehi()
{
    pf_freemem(hiscore);
    hiscore = nullptr;
    unsaved.clear();
    pf_outboxunkept(0);
}

uint8_t hiread(uint16_t pos) { return hiscore[pos]; }

void hiwrite(uint16_t pos, uint8_t b) { hiscore[pos] = b; }

int32_t getscorehi(uint16_t mode, uint16_t place)
{
    uint16_t o = offset(mode, place, hsc_score);
    uint32_t v = uint32_t(hiread(o)) << 24 | uint32_t(hiread(uint16_t(o + 1))) << 16 |
                 uint32_t(hiread(uint16_t(o + 2))) << 8 | uint32_t(hiread(uint16_t(o + 3)));
    return int32_t(v);
}

uint8_t getcharhi(uint16_t mode, uint16_t place, uint16_t pos) { return hiread(offset(mode, place, pos)); }

void putcharhi(uint16_t mode, uint16_t place, uint16_t pos, uint16_t c)
{
    hiwrite(offset(mode, place, pos), uint8_t(c & 0xFF));
}

uint16_t makeroomhi(uint8_t mode, int32_t s)
{
    int16_t k = hsc_entries - 2;
    while (k >= 0 && getscorehi(mode, uint16_t(k)) < s) {
        for (uint16_t pos = 0; pos < entrysize; pos++)
            putcharhi(mode, uint16_t(k + 1), pos, getcharhi(mode, uint16_t(k), pos));
        k--;
    }
    return uint16_t(k + 1);
}

namespace {

int32_t scoreof(const newentry& e)
{
    const uint8_t* b = e.bytes + hsc_score;
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
}

// Places an entry in its table as a new score is placed; returns its index,
// or 200 when its score is too low for the table as it stands.
uint16_t placehi(const newentry& e)
{
    if (scoreof(e) <= getscorehi(e.mode, hsc_entries - 1))
        return hsc_entries;
    const uint16_t n = makeroomhi(e.mode, scoreof(e));
    for (uint16_t pos = 0; pos < entrysize; pos++)
        putcharhi(e.mode, n, pos, e.bytes[pos]);
    return n;
}

// Whether the table holds the entry already: the same name, score and
// date, among the entries of its score. An entry that waited may have
// been saved by a save that was reported failed after its bytes were
// written; it is never entered twice.
bool inhi(const newentry& e)
{
    for (uint16_t place = 0; place < hsc_entries; place++) {
        if (getscorehi(e.mode, place) != scoreof(e))
            continue;
        uint16_t pos = 0;
        while (pos < entrysize && getcharhi(e.mode, place, pos) == e.bytes[pos])
            pos++;
        if (pos == entrysize)
            return true;
    }
    return false;
}

// The file as it is now, in a block of its own; null when it is missing,
// short or unreadable, or there is no memory for it. A file the program may
// not write counts as absent, as at start-up. With `keep` the file stays
// open there (-1 when none could be opened), for the save that replaces it.
uint8_t* readnow(int* keep = nullptr)
{
    int f = pf_open(hifile, pf_readwrite);
    if (keep)
        *keep = f;
    if (f < 0)
        return nullptr;
    uint8_t* now = pf_maxavail() >= hisize ? static_cast<uint8_t*>(pf_getmem(hisize)) : nullptr;
    const bool whole = now && pf_readblock(f, now, hisize) == hisize;
    if (!keep)
        pf_close(f);
    if (!whole) {
        pf_freemem(now);
        return nullptr;
    }
    return now;
}

// The entries that wait: those in the outbox for this file, then those of
// this copy that the outbox could not take.
std::vector<newentry> waiting()
{
    std::vector<uint8_t> recs(size_t(pf_outboxslots * recsize));
    const int32_t n = pf_outboxget(hifile, recs.data(), recsize, pf_outboxslots);
    std::vector<newentry> v;
    for (int32_t k = 0; k < n; k++) {
        newentry e;
        e.mode = recs[size_t(k * recsize)];
        for (uint16_t pos = 0; pos < entrysize; pos++)
            e.bytes[pos] = recs[size_t(k * recsize + 1 + pos)];
        if (e.mode < hsc_tables)
            v.push_back(e);
    }
    v.insert(v.end(), unsaved.begin(), unsaved.end());
    return v;
}

void record(const newentry& e, uint8_t* rec)
{
    rec[0] = e.mode;
    for (uint16_t pos = 0; pos < entrysize; pos++)
        rec[1 + pos] = e.bytes[pos];
}

// Other copies of the game may have saved since the file was loaded, so a
// save starts from the file as it is now, under the lock every copy takes:
// the entries that wait and then this copy's new one go into it by the
// rules they were entered by, and the image becomes that merged file. When
// the file cannot be read at that moment, the image is written as it
// stands with them. Nothing is written without the lock, and nothing but
// over the file read (or where none was): one exchanged meanwhile is left
// alone. An entry that is not saved (the lock not had, a full disk, a
// planted or exchanged file) waits in the outbox for the next save, which
// may be another game's start.
uint16_t storehi(const newentry* fresh, uint16_t at)
{
    uint16_t n = at;
    const std::vector<newentry> retry = waiting();
    if (retry.empty() && !fresh)
        return n;
    const int lock = pf_lock(hifile);
    bool saved = false;
    if (lock >= 0) {
        uint8_t* const own = hiscore;
        int read;
        uint8_t* now = readnow(&read);
        if (now)
            hiscore = now;
        for (const newentry& r : retry) {
            // Without the file the image holds the new entry already,
            // which an entry placed above it moves down.
            const uint16_t p = inhi(r) ? hsc_entries : placehi(r);
            if (!now && fresh && r.mode == fresh->mode && p <= n && n < hsc_entries)
                n++;
        }
        if (fresh && now)
            n = placehi(*fresh);  // this copy's entry comes last
        if (now) {
            for (int32_t k = 0; k < hisize; k++)
                own[k] = now[k];
            hiscore = own;
            pf_freemem(now);
        }
        saved = pf_replaceread(read, hifile, hiscore, hisize) == 0;
        if (read >= 0)
            pf_close(read);
        pf_unlock(lock);
    }
    uint8_t rec[recsize];
    if (saved) {
        for (const newentry& r : retry) {
            record(r, rec);
            pf_outboxdrop(hifile, rec, recsize);
        }
        unsaved.clear();
    } else if (fresh) {
        record(*fresh, rec);
        if (pf_outboxput(hifile, rec, recsize) != 0)
            unsaved.push_back(*fresh);
    }
    pf_outboxunkept(int32_t(unsaved.size()));
    return n;
}

}  // namespace

uint16_t takehi(uint8_t mode, const uint8_t* bytes)
{
    newentry e;
    e.mode = mode;
    for (uint16_t pos = 0; pos < entrysize; pos++)
        e.bytes[pos] = bytes[pos];
    return inhi(e) ? hsc_entries : placehi(e);
}

uint16_t mergehi(uint8_t mode, uint16_t n)
{
    newentry e;
    e.mode = mode;
    for (uint16_t pos = 0; pos < entrysize; pos++)
        e.bytes[pos] = getcharhi(mode, n, pos);
    return storehi(&e, n);
}

// The viewer shows the tables as they are now: what other copies of the
// game saved since start-up, with the entries that wait to be saved.
// A file that cannot be read now leaves the image as it was.
void refreshhi()
{
    // Under the lock of the saves, which exists once a copy has saved here:
    // before that there is no save to wait for, and the folder stays as it
    // was (the viewer makes no file).
    const int lock = pf_lockmade(hifile) ? pf_lock(hifile) : -1;
    if (uint8_t* now = readnow()) {
        for (int32_t k = 0; k < hisize; k++)
            hiscore[k] = now[k];
        pf_freemem(now);
        for (const newentry& u : waiting())
            if (!inhi(u))
                placehi(u);
    }
    pf_unlock(lock);
}

void peekhi()
{
    emptyhi();
    if (uint8_t* now = readnow()) {
        for (int32_t k = 0; k < hisize; k++)
            hiscore[k] = now[k];
        pf_freemem(now);
    }
}

// The image as it stands, under the lock and never without it; when it
// cannot be written the old file is kept and nothing is said.
void savehi()
{
    const int lock = pf_lock(hifile);
    if (lock >= 0)
        pf_replacefile(hifile, hiscore, hisize);
    pf_unlock(lock);
}
