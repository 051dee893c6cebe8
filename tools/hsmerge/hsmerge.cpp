// hsmerge FILE...: the entries of other score files merged into QUORVEL.HSC
// of the current directory, each as a save of another copy of the game
// places one that waited (takehi: below every entry of at least its
// score, not at all when it is not above the 200th), an entry the table
// holds already (the same 43 bytes) not again. The site's "Load scores" and
// the score files that closed pages left run it. Prints how many entries it
// placed; status 1 when a file is not a score file.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    loadhi();
    int placed = 0;
    for (int i = 1; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (f.size() < size_t(hsc_size)) {
            std::fprintf(stderr, "hsmerge: %s is not a score file: shorter than %d bytes\n", argv[i], int(hsc_size));
            return 1;
        }
        for (uint8_t mode = 0; mode < hsc_tables; mode++)
            for (int k = 0; k < hsc_entries; k++)
                placed += takehi(mode, f.data() + mode * hsc_tablesize + k * hsc_entrysize) < hsc_entries;
    }
    if (placed)
        savehi();
    std::printf("%d\n", placed);
    return 0;
}
