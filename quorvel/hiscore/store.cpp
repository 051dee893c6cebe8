// The score image: seven tables of 200 entries of 43 bytes, one flat block
// of 60200 bytes that is also, byte for byte, the file QUORVEL.HSC.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"

namespace {

const char* const hifile = "QUORVEL.HSC";
const int32_t hisize = 60200;     // 7 x 200 x 43
const uint16_t tablesize = 8600;  // 200 x 43
const uint16_t entrysize = 43;

uint8_t* hiscore = nullptr;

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
        pf_writeln("QUORVEL.HSC is shorter than 60200 bytes or could not be read");
        pf_exit(100);
    }
}

void freehi()
{
    pf_freemem(hiscore);
    hiscore = nullptr;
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

// The old file stays whole until the new one is complete on the disk; when
// the new one cannot be written (no permission, full disk) the old one is
// kept and nothing is said.
void savehi() { pf_replacefile(hifile, hiscore, hisize); }
