/*
 * Plays planned games on the real problem generator while writing down, side by side, the keys to
 * press and the journal lines those keys should leave. plangames seeds the generator once, calls
 * beginmode for each game, and for each problem calls makeproblem, reads the globals it leaves
 * (such as regneart, p1 to p5 and diff), and calls nextproblem only when the line is complete.
 * These calls share state, so their order decides which problems appear. One clock runs on through
 * all the games.
 */
#include "tests/support/journalgames.h"

#include "platform/platform.h"
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"

#include <cstdio>
#include <map>

namespace {
// Points of a right answer by the ticks it took, as the instructions list
// them.
int32_t pointsat(int32_t ticks)
{
    // The lookup throws for a key not listed, so a plan may give right answers only after 0, 9 or
    // 18 ticks, or after 300 and more.
    static const std::map<int32_t, int32_t> table = {{0, 1030}, {9, 858}, {18, 702}, {300, 10}};
    return table.at(ticks);
}

std::string at(const std::string& date, int64_t ticks)
{
    // A second is about 18.2 ticks: 400 ticks give 26214400 / 1193182 = 21 seconds, rounded down.
    // In 32 bits the product would overflow from 32768 ticks on.
    const int64_t s = ticks * 65536 / 1193182;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d+00:00", date.c_str(), int(s / 3600), int(s / 60 % 60),
                  int(s % 60));
    return buf;
}

std::string tokens(const std::string& text) { return text.empty() ? "" : "\"" + text + "\" "; }

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return s;
}
}  // namespace

answerplan standardplan(int n)
{
    static const answerplan cycle[6] = {{ans_right, 9}, {ans_wrong, 5}, {ans_right, 400},
                                        {ans_other, 0}, {ans_empty, 2}, {ans_right, 18}};
    // Problem 8 takes entry 7 % 6 = 1, a wrong answer; with problems 2 and 5 that makes the third
    // miss.
    return cycle[(n - 1) % 6];
}

plannedgames plangames(uint32_t seed, const std::string& date, const std::vector<int>& modes, int32_t startwait,
                       const std::function<answerplan(int)>& plan)
{
    plannedgames g;
    int64_t clock = startwait;
    if (startwait)
        g.script += "wait:" + std::to_string(startwait) + " ";
    pf_randomize(seed);
    for (int key : modes) {
        const gamemode& m = gamemodes[key - 1];
        beginmode(m);
        g.script += "\"" + std::to_string(key) + "\" ";
        int32_t sum = 0, wrong = 0;
        std::string first;
        // An unlimited game ends only at its third miss, so a plan without misses would loop
        // forever here.
        for (int n = 1; m.unlimited ? wrong < 3 : n <= 16; n++) {
            makeproblem();
            jline l;
            const bool hexa = m.heks == 1;
            const std::string op(1, "+-*/"[regneart & 3]);
            if (hexa)
                l.question = ltoh(p1) + " " + op + " " + ltoh(p2);
            else if (regneart <= 3)
                l.question = ltos(p1) + " " + op + " " + ltos(p2);
            else if (regneart == 4)
                l.question = ltos(p1) + "x + " + ltos(p2) + " = " + ltos(p4) + "x + " + ltos(p5);
            else
                l.question = "x^2 - " + rtos(t1 + t2) + "x + " + rtos(t1 * t2) + " = 0";
            const std::string shown = regneart == 5 ? rtos(t1) : hexa ? ltoh(p3) : ltos(p3);
            l.answer = regneart == 5 ? rtos(t1) + ";" + rtos(t2) : shown;

            const answerplan a = plan(n);
            std::string keys;  // when the keys are not the text the field returns
            switch (a.how) {
            case ans_right: l.typed = shown; break;
            case ans_wrong: l.typed = regneart == 5 ? "999" : hexa ? ltoh(p3 + 1) : ltos(p3 + 1); break;
            case ans_empty: l.typed = ""; break;
            // The extra zero goes behind a minus sign, so -7 is typed as -07.
            case ans_other:
                if (regneart == 5)
                    l.typed = rtos(t2);
                else if (hexa)
                    l.typed = shown, keys = lower(shown);  // the field writes them in capitals
                else
                    l.typed = shown[0] == '-' ? "-0" + shown.substr(1) : "0" + shown;
                break;
            }
            const bool right = a.how == ans_right || a.how == ans_other;
            // The journal's ticks stop at 300, but the clock below moves by the whole wait: 400
            // ticks are recorded as 300, for 10 points.
            l.ticks = a.wait >= 300 ? 300 : a.wait;
            l.points = right ? pointsat(l.ticks) : 0;
            l.right = right ? 1 : 0;
            sum += l.points;
            wrong += right ? 0 : 1;
            l.score = sum;
            clock += a.wait;
            l.time = at(date, clock);
            // The time of a game's first answer marks all of its lines.
            if (first.empty())
                first = l.time;
            l.game = first;
            l.mode = std::to_string(key);
            l.problem = n;
            l.kind = regneart;
            l.difficulty = diff;
            g.lines.push_back(l);
            g.script += tokens(keys.empty() ? l.typed : keys) + "wait:" + std::to_string(a.wait) + " Enter ";
            nextproblem();
        }
        g.finals.push_back(sum);
        g.script += "\"T\" Enter Esc ";
    }
    g.script += "Esc";
    return g;
}

jbook journalin(const std::string& dir)
{
    jbook b;
    jload((dir + "/QUORVEL.CSV").c_str(), b);
    return b;
}

std::string problemname(const jline& l) { return std::to_string(l.kind) + " " + l.question + " = " + l.answer; }
