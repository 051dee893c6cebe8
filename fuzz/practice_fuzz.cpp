// The drill's readers on arbitrary text: a lesson file, and a journal whose
// lines become the drill's pool.
//
// Input: byte 0 chooses (even: a lesson, odd: a journal), bytes 1-4 seed the
// generator, the rest is the file. A lesson that reads is drawn (at most 64
// problems) and each problem is checked against its rule; every problem of
// the pool must give back its journal line's question.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"

#include <cstdlib>
#include <string>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}

void lessonfile(const std::string& text)
{
    lesson l;
    int32_t line = 0;
    std::string why;
    if (!parselesson(text, l, line, why)) {
        check(!why.empty() && line >= 0);
        return;
    }
    if (l.count > 64)
        l.count = 64;
    const std::vector<given> ps = lessonproblems(l);
    check(int32_t(ps.size()) == l.count);
    for (size_t k = 0; k < ps.size(); k++) {
        const lessonrule& r = l.rules[l.fixed ? k % l.rules.size() : 0];
        const given& g = ps[k];
        check(g.kind >= 0 && g.kind <= 3);
        if (g.kind == 1)
            check(g.p3 == g.p1 - g.p2);
        if (g.kind == 3)
            check(g.p2 > 0 && g.p1 == g.p2 * g.p3);
        if (l.fixed) {
            const int32_t a = g.kind == 3 ? g.p3 : g.p1;
            check(a >= r.lo1 && a <= r.hi1 && g.p2 >= r.lo2 && g.p2 <= r.hi2);
            check(g.kind != 1 || r.negative || g.p3 >= 0);
        }
    }
}

void journalfile(const std::string& text)
{
    jbook b;
    jparsetext(text, b);
    for (const given& g : drillpool(b)) {
        putproblem(g);
        const std::string q = questiontext();
        bool found = false;
        for (const jline& l : b.lines)
            found = found || (l.question == q && l.kind == g.kind);
        check(found);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    pf_randomize(uint32_t(data[1]) << 24 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 8 | data[4]);
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    if (data[0] % 2 == 0)
        lessonfile(text);
    else
        journalfile(text);
    return 0;
}
