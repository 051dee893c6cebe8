// Prints the key script of whole games answered rightly at once, for the
// page's tests: webplan SEED DATE MODE... (menu keys 1 to 6). Each game
// ends with its name "T" typed at the prompt.
#include "tests/support/journalgames.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: webplan SEED DATE MODE...\n");
        return 2;
    }
    std::vector<int> modes;
    for (int i = 3; i < argc; i++)
        modes.push_back(std::stoi(argv[i]));
    const plannedgames g = plangames(uint32_t(std::stoul(argv[1])), argv[2], modes, 0, [](int) {
        return answerplan{ans_right, 0};
    });
    std::printf("%s\n", g.script.c_str());
    return 0;
}
