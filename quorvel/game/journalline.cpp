// The journal's line of every answer, as the game scored it.
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "quorvel/journal/journal.h"

std::string rightanswer()
{
    if (regneart == 5)
        return rtos(t1) + ";" + rtos(t2);
    return heks == 1 ? ltoh(p3) : ltos(p3);
}

namespace {
// x² as x^2; the rest of the code page in UTF-8.
std::string plain(const std::string& linje)
{
    std::string s;
    for (char c : linje) {
        if (c == '\xFD')
            s += "^2";
        else
            s += c;
    }
    return cp437utf8(s);
}
}  // namespace

std::string questiontext() { return plain(problemline()); }

void journalanswer(const std::string& typedtext, bool right, int32_t earned)
{
    jline l;
    l.time = isonow();
    if (jourgame.empty())
        jourgame = l.time;
    l.game = jourgame;
    l.mode = pacedmode(jourmode, pace);
    l.player = jourplayer;
    l.problem = prob;
    l.kind = regneart;
    l.difficulty = diff;
    l.question = questiontext();
    l.answer = rightanswer();
    l.typed = cp437utf8(typedtext);
    l.ticks = timer;
    l.points = earned;
    l.right = right ? 1 : 0;
    l.score = score;
    jwrite(l);
}
