// A drill or lesson session: its problems on the game's problem screen, one
// after another, then a summary until a key.
#include "quorvel/drill/drill.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/journal/journal.h"
#include "units/vga/vga.h"

// Runs the problems in order and tallies them; the caller must set desc, jourmode and jourgame
// first, because each answer is journalled as it is taken.
tally ask(const std::vector<given>& problems)
{
    tally t;
    score = 0;
    miss = 0;
    diff2 = 0;
    coached = true;
    lastmiss.clear();
    for (size_t n = 0; n < problems.size(); n++) {
        poseproblem(problems[n], int16_t(n + 1 < 32767 ? n + 1 : 32767));
        answer a;
        // Esc breaks out before anything is counted, so the unanswered problem is not in asked.
        if (!takeanswerorleave(&a))
            break;
        t.asked++;
        t.ticks += a.ticks;
        if (a.right) {
            t.right++;
            // The exact opposite of poolline's test for an open problem: right in 54 ticks clears
            // it, right in 55 leaves it in the pool.
            if (a.ticks <= drillslow)
                t.cleared++;
        }
    }
    return t;
}

void drill()
{
    std::vector<given> problems;
    int32_t pool = 0;
    if (lessoning) {
        problems = lessonproblems(thelesson);
    } else {
        // Read in one pass, keeping only the problems.
        jbook counts;
        poolgathering p;
        jeach(journalname, counts, [&p](jline& l) {
            if (jofplayer(l, jourplayer))
                poolline(p, l);
        });
        problems = pooled(p);
        pool = int32_t(problems.size());
        // The pool runs oldest attempt first, so the cut keeps the problems that have waited
        // longest; pool still holds the full number.
        if (problems.size() > size_t(drillsession))
            problems.resize(size_t(drillsession));
    }

    clr(0);
    // Only a drill gets here, since a parsed lesson has at least one rule and a count of at least
    // 1.
    if (problems.empty()) {
        gprintf("Drill\r\r");
        gprintf("Nothing to practise: no problem in the journal was\r");
        gprintf("missed or answered slowly.\r\r");
        gprintf("Press any key.");
        getkey();
        return;
    }

    desc = lessoning ? "Lesson" : "Drill";
    // poolline takes up drillmode lines but passes over a lesson's, so lesson answers never change
    // the pool.
    jourmode = lessoning ? lessonmode(thelesson) : drillmode;
    jourgame.clear();
    const tally t = ask(problems);

    clr(0);
    gprintf(std::string(lessoning ? "Lesson over" : "Drill over") + pacemark() + "\r\r");
    gprintf("Right answers: " + ltos(t.right) + " of " + ltos(t.asked) + "\r");
    gprintf("Points: " + ltos(score) + "\r");
    // Missed, slow and unasked problems all remain: with 20 in the pool, 16 asked and 10 cleared,
    // 10 are left.
    if (!lessoning)
        gprintf("Problems left to practise: " + ltos(pool - t.cleared) + "\r");
    gprintf("\rPress any key.");
    showmissed();
    getkey();
}
