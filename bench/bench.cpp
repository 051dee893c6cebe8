/*
 * Puts the process into a known state before a measurement. Font and scratch directory are set up
 * once and kept in statics, while the score image is rebuilt on each request. fullscores ends in
 * the scratch directory, so a caller needing the program directory must call loadgamefont again.
 */
#include "bench/bench.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/hiscore/hsclayout.h"
#include "units/vga/vga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

void loadgamefont()
{
    static bool done = false;
    // Comes before the done test, so later calls still change directory.
    if (chdir(QUORVEL_BIN_DIR) != 0)
        std::abort();
    if (done)
        return;
    if (initfont("QUORFONT", 0) != 0)
        std::abort();
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
    done = true;
}

namespace {
std::string scratch;

void removescratch()
{
    if (!scratch.empty()) {
        // With an error code, a failed removal cannot throw during exit.
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
}
}  // namespace

const std::string& scratchdir()
{
    if (scratch.empty()) {
        // A writable array, because mkdtemp replaces the X's in place.
        char path[] = "/tmp/quorvel-bench-XXXXXX";
        if (!mkdtemp(path))
            std::abort();
        scratch = path;
        std::atexit(removescratch);
        // The outbox of the saves measured is the scratch directory's.
        setenv("XDG_DATA_HOME", (scratch + "/.private").c_str(), 1);
    }
    return scratch;
}

void fullscores()
{
    loadgamefont();
    if (chdir(scratchdir().c_str()) != 0)
        std::abort();
    std::remove("QUORVEL.HSC");
    loadhi();
    // Names of the full 32 bytes, nine-digit scores and September: the
    // longest line the viewer draws.
    const char* name = "Wilhelmina Mozambique-Wolfgangsd";
    for (uint16_t mode = 0; mode < hsc_tables; mode++)
        for (uint16_t place = 0; place < hsc_entries; place++) {
            // Rotates the name by place: entry 1 starts at "i" and ends in "W".
            for (uint16_t k = 0; k < hsc_namesize; k++)
                putcharhi(mode, place, uint16_t(hsc_name + k), uint8_t(name[(k + place) % hsc_namesize]));
            // Scores fall with place yet keep nine digits: place 199 gets 999062510.
            const uint32_t s = 999999999u - place * 4711u;
            // High byte first.
            for (uint16_t k = 0; k < 4; k++)
                putcharhi(mode, place, uint16_t(hsc_score + k), uint8_t(s >> (24 - 8 * k)));
            putcharhi(mode, place, hsc_day, '2');
            putcharhi(mode, place, hsc_day + 1, '8');
            putcharhi(mode, place, hsc_month, 9);
            const char* year = "2001";
            for (uint16_t k = 0; k < 4; k++)
                putcharhi(mode, place, uint16_t(hsc_year + k), uint8_t(year[k]));
        }
}
