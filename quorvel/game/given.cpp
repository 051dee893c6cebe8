// A problem given from outside the game's generator: the drill's problems
// from the journal and a lesson's from its rules.
#include "quorvel/game/game.h"
#include "quorvel/game/state.h"

void putproblem(const given& g)
{
    regneart = g.kind;
    heks = g.heks;
    diff = g.diff;
    p1 = g.p1;
    p2 = g.p2;
    p3 = g.p3;
    p4 = g.p4;
    p5 = g.p5;
    t1 = g.t1;
    t2 = g.t2;
    q = g.kind == 4 ? double(g.p3) : 0;
}

given problemnow()
{
    given g;
    g.kind = regneart;
    g.heks = heks;
    g.diff = diff;
    g.p1 = p1, g.p2 = p2, g.p3 = p3, g.p4 = p4, g.p5 = p5;
    g.t1 = t1, g.t2 = t2;
    return g;
}

void poseproblem(const given& g, int16_t number)
{
    putproblem(g);
    prob = number;
    showproblem();
}
