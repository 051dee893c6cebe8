// Shared set-up of the fuzz targets: each runs in a scratch directory of its
// own (in memory where the machine has /dev/shm, so that saving is cheap),
// holding the game's font pair when the target needs it.
#pragma once

#include "platform/testing.h"
#include "units/vga/vga.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

inline void fuzz_die(const char* what)
{
    std::perror(what);
    std::abort();
}

inline std::vector<uint8_t> fuzz_readfile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

inline void fuzz_writefile(const char* name, const uint8_t* data, size_t n)
{
    FILE* f = std::fopen(name, "wb");
    if (!f || (n && std::fwrite(data, 1, n, f) != n) || std::fclose(f) != 0)
        fuzz_die(name);
}

inline std::string fuzz_dir;

inline int fuzz_removeentry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The scratch directory goes when the fuzzer ends normally.
inline void fuzz_removedir()
{
    if (!fuzz_dir.empty() && chdir("/") == 0)
        nftw(fuzz_dir.c_str(), fuzz_removeentry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes the scratch directory the current one; with `font`, copies the
// font pair from the build beside it.
inline void fuzz_enterdir(bool font)
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvel-fuzz-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()) || chdir(buf.data()) != 0)
        fuzz_die("scratch directory");
    fuzz_dir = buf.data();
    std::atexit(fuzz_removedir);
    // The private data folder (the outbox) is the scratch directory's too,
    // never the home of whoever fuzzes.
    setenv("XDG_DATA_HOME", (fuzz_dir + "/.private").c_str(), 1);
    if (!font)
        return;
    for (const char* name : {"QUORFONT.BMP", "QUORFONT.BMX"}) {
        std::vector<uint8_t> bytes = fuzz_readfile(std::string(QUORVEL_FONT_DIR) + "/" + name);
        if (bytes.empty())
            fuzz_die(name);
        fuzz_writefile(name, bytes.data(), bytes.size());
    }
}

// The screen as start-up leaves it: mode 19 and the game's four font
// colours; with `font`, the game's font pair loaded into slot 0.
inline void fuzz_screen(bool font)
{
    cleanupvga();
    if (font && initfont("QUORFONT", 0) != 0)
        fuzz_die("QUORFONT");
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
}

// Once a target's keys run out, every key wait gives Enter and Esc in
// turn, which ends every screen of the game.
inline void fuzz_endkeys()
{
    static const uint8_t enderesc[2] = {13, 27};
    pf_test_endlesscycle(enderesc, 2);
}

// Every failure the targets check for themselves ends the run as a crash.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
