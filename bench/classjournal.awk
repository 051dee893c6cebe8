# The journal a class writes as the game writes it: `pupils` pupils
# playing at once, lesson after lesson, their lines interleaved in the
# order of their times, until there are `n` lines. Each game is a menu game
# (problems of the game's kinds and ranges, the difficulty rising as the
# game goes on), now and then the day's challenge; the unlimited games end
# at their third wrong answer.
#
#   awk -v n=1000000 -v pupils=60 -f bench/classjournal.awk > QUORVEL.CSV
function hex(v,    s, d) {
    s = ""
    do { d = v % 16; s = substr("0123456789ABCDEF", d + 1, 1) s; v = int(v / 16) } while (v > 0)
    return s
}
function iso(t) { return strftime("%Y-%m-%dT%H:%M:%S+01:00", t + 3600, 1) }
# The question and answer of a problem of kind k at difficulty d.
function pose(k, d, hexa,    a, b, r, p4, x) {
    r = 10 * range[d < 14 ? d : 14]
    a = int(rand() * r) + 2 * d + 2; b = int(rand() * r) + 2 * d + 2
    if (k == 4) {
        x = int(rand() * (4 * d + 2)) - 2 * d; p4 = int(rand() * 9) + 1
        question = a "x + " b " = " (a + p4) "x + " (b - p4 * x); answer = x; return
    }
    if (k == 1 && b > a) { t = a; a = b; b = t }
    if (k == 3) { b = int(rand() * 9) + 2; a = a * b }
    if (hexa) {
        question = hex(a) " " substr("+-*/", k + 1, 1) " " hex(b)
        answer = hex(k == 0 ? a + b : k == 1 ? a - b : k == 2 ? a * b : a / b)
    } else {
        question = a " " substr("+-*/", k + 1, 1) " " b
        answer = k == 0 ? a + b : k == 1 ? a - b : k == 2 ? a * b : a / b
    }
}
BEGIN {
    srand(5)
    split("1 2 3 5 8 13 20 30 45 65 90 130 240 500 1200", r, " ")
    for (i = 0; i < 15; i++) range[i] = r[i + 1]
    split("0 5 10 0 0 4", firstdiff, " ")
    printf "time,game,mode,problem,kind,difficulty,question,answer,typed,ticks,points,right,score,player\r\n"
    split("Ann Bo Cy Di Ed Fay Gus Hal Ida Jo Kim Leo", first, " ")
    for (p = 1; p <= pupils; p++)
        name[p] = sprintf("%s %c.", first[1 + p % 12], 65 + int(p / 12) % 26)
    lines = 0
    for (lesson = 0; lines < n; lesson++) {
        start = 1609747200 + 86400 * int(lesson / 4) + 3000 * (lesson % 4)
        for (p = 1; p <= pupils; p++) {
            challenge[p] = lesson % 4 == 0 && rand() < 0.5
            mode[p] = challenge[p] ? "challenge" : 1 + int(rand() * 6)
            begun[p] = start + int(rand() * 60)
            score[p] = 0; miss[p] = 0; over[p] = 0
        }
        for (q = 1; q <= 40 && lines < n; q++)
            for (p = 1; p <= pupils && lines < n; p++) {
                m = mode[p]
                if (over[p] || (m != 4 && m != 5 && q > 16))
                    continue
                d = m == "challenge" ? int((q - 1) / 2) : firstdiff[m] + int((q - 1) / 3)
                k = m == 5 ? 4 : m == "challenge" ? (q - 1) % 4 : int(rand() * 4)
                pose(k, d, m == 6)
                right = rand() < 0.8; ticks = 10 + int(rand() * 291)
                pts = right ? int((300 - ticks) * (d + 1) / 3) : 0; score[p] += pts
                if (!right && ++miss[p] == 3 && (m == 4 || m == 5))
                    over[p] = 1
                printf "%s,%s,%s,%d,%d,%d,%s,%s,%s,%d,%d,%d,%d,%s\r\n", iso(begun[p] + 20 * q), iso(begun[p]), m, q, k, d,
                    question, answer, right ? answer : answer "1", ticks, pts, right, score[p], name[p]
                lines++
            }
    }
}
