// One problem of a game: its numbers, the screen that shows it, and the
// answer with its timing, points and the move to the next problem.
#include "platform/platform.h"
#include "quorvel/game/answerticks.h"
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "units/vga/vga.h"

#include <string>

const char regnestr[7] = "+-*/";
const int16_t difftable[15] = {1, 2, 3, 5, 8, 13, 20, 30, 45, 65, 90, 130, 240, 500, 1200};
const int16_t difftable2[15] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 10, 14, 20, 35};

int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
double t1 = 0, t2 = 0, q = 0;

namespace {

const int32_t budget = answerticks;

// One draw of the random numbers, from 0 to n - 1.
int32_t randombelow(int32_t n) { return int32_t(pf_random(uint32_t(n))); }

// diff as an index of the range tables. The game never leaves 0 to 14 in
// the arithmetic kinds; a state set from outside cannot reach past them.
int16_t rangeindex() { return diff < 0 ? int16_t(0) : diff > maxdiff ? maxdiff : diff; }

// The range of the equation kinds, 4 diff + 2, worked out in 32 bits so
// that no difficulty up to 32767 overflows it; never below 2.
int32_t equrange() { return 4 * int32_t(diff < 0 ? 0 : diff) + 2; }

}  // namespace

void makeproblem()
{
    const int32_t d = rangeindex();
    switch (regneart) {
    case 0:
        p1 = randombelow(10 * difftable[d]) + 2 * d + 2;
        p2 = randombelow(10 * difftable[d]) + 2 * d + 2;
        p3 = p1 + p2;
        break;
    case 1:
        do {
            p1 = randombelow(10 * difftable[d]) + 2 * d + 2;
            p2 = randombelow(10 * difftable[d]) + 2 * d;
            p3 = p1 - p2;
        } while (!((diff > 3 && heks == 0) || p3 >= 0));
        break;
    case 2:
        p1 = randombelow(5 * difftable2[d]) + 1;
        p2 = randombelow(5 * difftable2[d]) + heks;
        p3 = p1 * p2;
        break;
    case 3:
        p2 = randombelow(5 * difftable2[d]) + 1;
        p3 = randombelow(5 * difftable2[d]) + heks;
        p1 = p2 * p3;
        break;
    case 4: {
        const int32_t n = equrange();
        bool again;
        do {
            p1 = randombelow(n) + 1;
            p2 = randombelow(n) + 1;
            p4 = randombelow(n) + 1;
            p5 = randombelow(n) + 1;
            again = p1 == p4 || p2 == p5;
            if (!again) {
                q = double(p5 - p2) / double(p1 - p4);
                again = (p5 - p2) % (p1 - p4) != 0;
            }
        } while (again);
        p3 = int32_t(q);
        break;
    }
    case 5: {
        const int32_t n = equrange();
        t1 = double(randombelow(n)) / 2 + 1;
        t2 = double(randombelow(n)) / 2 + 1;
        break;
    }
    default: break;
    }
}

std::string problemline()
{
    std::string linje;
    if (heks == 1) {
        linje = ltoh(p1) + " " + regnestr[regneart & 3] + " " + ltoh(p2);
    } else if (regneart >= 0 && regneart <= 3) {
        linje = ltos(p1) + " " + regnestr[regneart] + " " + ltos(p2);
    } else if (regneart == 4) {
        linje = ltos(p1) + "x + " + ltos(p2) + " = " + ltos(p4) + "x + " + ltos(p5);
    } else if (regneart == 5) {
        const double sum = t1 + t2;
        const double product = t1 * t2;
        linje = "x\xFD - " + rtos(sum) + "x + " + rtos(product) + " = 0";
    }
    return linje;
}

std::string headingline() { return "Problem " + ltos(prob) + ", " + desc + pacemark() + ":\r\r"; }

std::string statusline()
{
    return "\r\r\rScore: " + ltos(score) + "      Wrong answers: " + ltos(miss) + "   Difficulty: " + ltos(diff);
}

namespace {
// The right answer as the player would type it; both roots of a quadratic.
std::string answertext()
{
    std::string answer = regneart == 5 ? rtos(t1) : rightanswer();
    if (regneart == 5 && t2 != t1) {
        answer += " or ";
        answer += rtos(t2);
    }
    return answer;
}
}  // namespace

std::string verdicttext(bool right) { return right ? "right" : "wrong, the answer is " + answertext(); }

std::string missedtext()
{
    const std::string head = "Problem " + ltos(prob) + ": ";
    if (regneart == 4 || regneart == 5)
        return head + "x = " + answertext();
    return head + problemline() + " = " + answertext();
}

void showmissed()
{
    box(0, missedrow, 319, int16_t(missedrow + 9), 0);
    if (lastmiss.empty())
        return;
    setkoord(0, missedrow);
    gprintf(lastmiss);
}

void showproblem()
{
    box(0, 40, 319, 69, 1);
    setkoord(0, 40);
    gprintf(headingline());

    gprintf(problemline());

    box(0, 90, 319, 99, 0);
    gprintf(statusline());

    setkoord(100, 60);
    pf_tickcatchup();  // the ticks due so far are not this answer's
    teller = budget;
    negative = 0;
    tickpart = 0;
    if (regneart == 4 || regneart == 5)
        gprintf("x ");
    gprintf("=        ");
}

double answervalue(const std::string& svar)
{
    size_t k = 0;
    if (k < svar.size() && svar[k] == '-')
        k++;
    if (k == svar.size())
        return 0;     // nothing after the sign
    int16_t dum = 0;  // position of the first fault, if any
    int dots = 0;
    for (size_t j = k; j < svar.size() && dum == 0; j++) {
        const char c = svar[j];
        if (c == '.')
            dots++;
        if ((c != '.' && (c < '0' || c > '9')) || dots > 1)
            dum = int16_t(j + 1);
    }
    if (dum != 0)
        return 0;
    return pf_texttoreal(svar.c_str());
}

int32_t points(int32_t ticks)
{
    int32_t sadd = 400 - ticks;
    for (int16_t i = 0; i <= 99; i++)
        if (i > ticks)
            sadd += 100 - ticks;
    return sadd / 10;
}

void nextproblem()
{
    if (regneart >= 0 && regneart <= 3) {
        regneart++;
        if (regneart == 4) {
            regneart = 0;
            if (diff < maxdiff && (diff2 == 0 || diff2 == 2))
                diff++;
            if (diff2 >= 1)
                diff2++;
            if (diff2 == 3)
                diff2 = 1;
        }
    } else if (regneart == 4 || regneart == 5) {
        regneart++;
        if (regneart == 6) {
            regneart = 4;
            if (diff < topdiff)  // held at the top of its 16 bits
                diff++;
        }
    }
    if (prob < 32767)
        prob++;
}

namespace {
// The answer field: 10 characters in 100 pixels of colour 1, decimal or
// hexadecimal as the problem is.
const int16_t answerchars = 10, answerwidth = 100;
const uint8_t answercolour = 1;
uint8_t answermode() { return heks == 0 ? 0 : 2; }

// Times the typed text as the answer to the problem shown, checks it, adds
// its points to score (or one to miss), writes its journal line and calls
// nextproblem.
answer judgeanswer(std::string svar)
{
    if (svar.size() > 20)
        svar.resize(20);
    const std::string typedtext = svar;
    if (svar.empty())
        svar = "-99999999";

    int32_t sadd = 0;
    const int32_t left = teller;
    timer = int32_t(uint32_t(budget) - uint32_t(left));
    if (negative > 0)
        timer = budget;

    double sv;
    if (heks == 0)
        sv = answervalue(svar);
    else
        sv = double(hextotall(svar));

    const bool right = (regneart <= 4 && sv == double(p3)) || (regneart == 5 && (sv == t1 || sv == t2));
    if (right)
        sadd = points(timer);
    else
        miss++;
    score = int32_t(uint32_t(score) + uint32_t(sadd));

    journalanswer(typedtext, right, sadd);
    pf_screentext(-1, -1, verdicttext(right).c_str());
    if (coached) {
        lastmiss = right ? "" : missedtext();
        showmissed();
    }
    nextproblem();
    return {right, timer, sadd};
}

}  // namespace

answer takeanswer() { return judgeanswer(intext(answerchars, answerwidth, answercolour, answermode())); }

bool takeanswerorleave(answer* a)
{
    std::string svar;
    if (!leavabletext(answerchars, answerwidth, answercolour, answermode(), &svar))
        return false;
    *a = judgeanswer(svar);
    return true;
}

void problem()
{
    makeproblem();
    showproblem();
    takeanswer();
}
