// The score image: seven tables of 200 entries of 43 bytes, one flat block
// of 60200 bytes that is also, byte for byte, the file QUORVEL.HSC.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"

#include <string>
#include <vector>

namespace {

const char* const hifile = "QUORVEL.HSC";
const int32_t hisize = 60200;     // 7 x 200 x 43
const uint16_t tablesize = 8600;  // 200 x 43
const uint16_t entrysize = 43;

uint8_t* hiscore = nullptr;

// The entries this copy of the game has entered that are not yet in the
// file, oldest first: a save that fails keeps them for the next one.
struct newentry {
    uint8_t mode;
    uint8_t bytes[entrysize];
};
std::vector<newentry> unsaved;

uint16_t offset(uint16_t mode, uint16_t place, uint16_t pos)
{
    return uint16_t(mode * tablesize + place * entrysize + pos);
}

}  // namespace

// Start-up calls this once. A second call (the tests make them) starts over
// as the first did: the image it had is given back before the check.
void loadhi()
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

    int f = pf_open(hifile, pf_readwrite);
    if (f < 0)
        return;  // no file, or one we may not write: the tables start empty
    // The whole image in one piece; whatever lies beyond it is ignored. A
    // read that stops short (short file, read error) must not leave a
    // half-loaded table behind, so the program ends here.
    const int32_t got = pf_readblock(f, hiscore, hisize);
    pf_close(f);
    if (got < hisize) {
        const std::string why = std::string(pf_fullpath(hifile)) +
                                " is shorter than 60200 bytes or could not be read: move it aside, and the game "
                                "starts with empty tables";
        pf_writeln(why.c_str());
        pf_exit(100);
    }
}

void freehi()
{
    pf_freemem(hiscore);
    hiscore = nullptr;
    unsaved.clear();
}

uint8_t hiread(uint16_t pos) { return hiscore[pos]; }

void hiwrite(uint16_t pos, uint8_t b) { hiscore[pos] = b; }

int32_t getscorehi(uint16_t mode, uint16_t place)
{
    uint16_t o = offset(mode, place, 32);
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
    int16_t k = 198;
    while (k >= 0 && getscorehi(mode, uint16_t(k)) < s) {
        for (uint16_t pos = 0; pos < entrysize; pos++)
            putcharhi(mode, uint16_t(k + 1), pos, getcharhi(mode, uint16_t(k), pos));
        k--;
    }
    return uint16_t(k + 1);
}

namespace {

// Places an entry in its table as a new score is placed; returns its index,
// or 200 when its score is too low for the table as it stands.
uint16_t placehi(const newentry& e)
{
    const int32_t s = int32_t(uint32_t(e.bytes[32]) << 24 | uint32_t(e.bytes[33]) << 16 | uint32_t(e.bytes[34]) << 8 |
                              uint32_t(e.bytes[35]));
    if (s <= getscorehi(e.mode, 199))
        return 200;
    const uint16_t n = makeroomhi(e.mode, s);
    for (uint16_t pos = 0; pos < entrysize; pos++)
        putcharhi(e.mode, n, pos, e.bytes[pos]);
    return n;
}

// The file as it is now, in a block of its own; null when it is missing,
// short or unreadable, or there is no memory for it. A file the program may
// not write counts as absent, as at start-up.
uint8_t* readnow()
{
    int f = pf_open(hifile, pf_readwrite);
    if (f < 0)
        return nullptr;
    uint8_t* now = pf_maxavail() >= hisize ? static_cast<uint8_t*>(pf_getmem(hisize)) : nullptr;
    const bool whole = now && pf_readblock(f, now, hisize) == hisize;
    pf_close(f);
    if (!whole) {
        pf_freemem(now);
        return nullptr;
    }
    return now;
}

}  // namespace

// Other copies of the game may have saved since the file was loaded, so the
// save starts from the file as it is now, under the lock every copy takes:
// this copy's new entries go into it by the rules they were entered by, and
// the image becomes that merged file. When the file cannot be read at that
// moment, the image is written as it stands, so the new entry is never lost.
uint16_t mergehi(uint8_t mode, uint16_t n)
{
    newentry e;
    e.mode = mode;
    for (uint16_t pos = 0; pos < entrysize; pos++)
        e.bytes[pos] = getcharhi(mode, n, pos);
    unsaved.push_back(e);

    const int lock = pf_lock(hifile);
    if (uint8_t* now = readnow()) {
        uint8_t* const own = hiscore;
        hiscore = now;
        for (const newentry& u : unsaved)
            n = placehi(u);  // this copy's entry comes last
        for (int32_t k = 0; k < hisize; k++)
            own[k] = now[k];
        hiscore = own;
        pf_freemem(now);
    }
    if (pf_replacefile(hifile, hiscore, hisize) == 0)
        unsaved.clear();
    pf_unlock(lock);
    return n;
}

// The old file stays whole until the new one is complete on the disk; when
// the new one cannot be written (no permission, full disk) the old one is
// kept and nothing is said.
void savehi()
{
    const int lock = pf_lock(hifile);
    pf_replacefile(hifile, hiscore, hisize);
    pf_unlock(lock);
}
