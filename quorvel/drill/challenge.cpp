// The daily challenge: the easy level's 16 problems drawn from a seed made
// of the date and the class word, so that every player of a class gets the
// same problems on one day and new ones the next. It is played on the
// game's own screens, headed "Challenge", its answers go to the journal
// with the mode "challenge" (with the class word, "challenge:WORD"), and the
// score file is never opened.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/journal/journal.h"
#include "units/vga/vga.h"

uint32_t challengeseed(int16_t year, uint8_t month, uint8_t day, const std::string& word)
{
    // FNV-1a over "YYYY-MM-DD" and the word, then mixed so that near days
    // give far seeds.
    const std::string text = isotime(year, month, day, 0, 0, 0, 0).substr(0, 10) + "/" + word;
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

std::vector<given> challengeproblems(uint32_t seed)
{
    pf_randomize(seed);
    modekind(gamemodes[0]);
    std::vector<given> out;
    for (int32_t n = 0; n < challengecount; n++) {
        makeproblem();
        out.push_back(problemnow());
        nextproblem();
    }
    return out;
}

void challenge()
{
    int16_t year;
    uint8_t month, day;
    pf_today(&year, &month, &day);
    const std::string word = !givenclass.empty() ? givenclass : pf_setting("class");
    const std::vector<given> problems = challengeproblems(challengeseed(year, month, day, word));

    clr(0);
    desc = "Challenge";
    jourmode = challengemode(word);
    jourgame.clear();
    const tally t = ask(problems);

    clr(0);
    gprintf("Challenge over" + pacemark() + "\r\r");
    gprintf("Right answers: " + ltos(t.right) + " of " + ltos(t.asked) + "\r");
    gprintf("Points: " + ltos(score) + "\r");
    // The time in seconds to a tenth, for people; the journal keeps ticks.
    char secs[64];
    pf_realtotext(double(t.ticks) * pf_tickseconds, 0, 1, secs);
    gprintf(std::string("Time: ") + secs + " seconds\r");
    gprintf("\rPress any key.");
    showmissed();
    getkey();
}
