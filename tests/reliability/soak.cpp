// quorvel-soak: long random key streams with random waits through
// quorvel-replay, in chains of runs that share one score file.
//
// The streams are random but never lose their place: the soak follows the
// game's own problems (same seed, same generator) and knows for every key
// which screen receives it. Menu keys are drawn from the choices and from
// keys the menu refuses; answers are right, wrong, edited with Backspace,
// mixed with keys the field refuses, or empty, after random waits; names
// are any characters; the viewer gets every key but Esc, then Esc. So every
// screen and every game mode is reached, and every score that qualifies is
// entered. After every run:
// - it ended by itself, within the time limit, with status 3 when the keys
//   ran out (or 0 when the stream ends with 9 on the menu);
// - the score file is 60200 bytes, every table in order, no temporary file
//   beside it, and each table holds exactly the scores the run's games
//   should have put there.
//
//   quorvel-soak [--runs N] [--keys K] [--seed S] [--chain C]
//
// N runs of about K keys each (default 24 x 4000), seeds S, S+1, ...; a new
// directory every C runs (default 8), every other one starting from a
// prepared score file.
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include "platform/platform.h"
#include "quorvel/game/game.h"
#include "quorvel/game/numtext.h"
#include "quorvel/game/state.h"
#include "units/vga/vga.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {
std::mt19937 rng;

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

using tables = std::array<std::array<int32_t, 200>, 7>;

tables scoresof(const std::vector<uint8_t>& f)
{
    tables t{};
    for (int m = 0; m < 7 && f.size() == size_t(hsize); m++)
        for (int p = 0; p < 200; p++) {
            const uint8_t* e = f.data() + m * 8600 + p * 43 + 32;
            t[size_t(m)][size_t(p)] = int32_t(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
        }
    return t;
}

struct stream {
    std::string text;
    long keys = 0;
    int counted[16] = {};  // what was reached: see `reached` below

    void key(int code)  // a getkey code: 1-255, or 256 + scan code
    {
        text += "key:" + std::to_string(code) + " ";
        keys++;
    }
    int32_t wait()  // ticks
    {
        if (!chance(0.4))
            return 0;
        int32_t n = chance(0.85) ? pick(0, 40) : pick(0, 400);
        text += "wait:" + std::to_string(n) + " ";
        return n;
    }
};

enum { r_info, r_table, r_viewer, r_toolow, r_named, r_right, r_wrong, r_empty, r_game };  // + mode - 1

bool menuaccepts(int k) { return (k >= 48 && k <= 58) || k == 65 || k == 97 || k == 27; }

// A key the menu refuses.
int menujunk()
{
    int k;
    do
        k = chance(0.3) ? 256 + pick(0, 255) : pick(1, 255);
    while (menuaccepts(k));
    return k;
}

// A key that the answer field of `mode` (0 numeric, 2 hexadecimal) refuses.
int fieldjunk(int mode)
{
    int k;
    do
        k = chance(0.3) ? 256 + pick(0, 255) : pick(1, 255);
    while (legal(int16_t(k), int16_t(mode)));
    return k;
}

void viewer(stream& s)
{
    const int keys[] = {key_up,   key_down,  key_pgup,  key_pgdn, key_home, key_end,
                        key_left, key_right, key_enter, '+',      '-'};
    for (int n = pick(0, 40); n > 0; n--) {
        int k = chance(0.85) ? keys[pick(0, 10)] : pick(1, 511);
        s.key(k == key_esc || k == 256 ? key_enter : k);
    }
    s.key(key_esc);
    s.counted[r_viewer]++;
}

// One answer as the game will take it: the text that ends in the field,
// and the keys that type it.
void answer(stream& s, int mode)
{
    const bool hex = heks == 1;
    std::string right = hex ? ltoh(p3) : regneart == 5 ? rtos(chance(0.5) ? t1 : t2) : ltos(p3);
    std::string text;
    int r = pick(0, 99);
    if (r < 55)
        text = right;
    else if (r < 80)
        text = hex ? ltoh(pick(0, 300)) : std::to_string(pick(-20, 400)) + (chance(0.1) ? ".5" : "");
    else if (r < 90)
        text = hex ? "G" : "1-2";  // G is refused: the field keeps the rest
    // else empty
    if (text.size() > 8)
        text.resize(8);

    int32_t ticks = s.wait();
    std::string got;
    for (char c : text) {
        if (chance(0.1)) {
            s.key(fieldjunk(hex ? 2 : 0));
        }
        if (chance(0.05) && !got.empty()) {
            s.key(key_backspace);
            got.pop_back();
        }
        int k = static_cast<unsigned char>(c);
        if (hex && chance(0.3) && k >= 'A' && k <= 'F')
            k += 32;  // lower case is taken as capital
        s.key(k);
        if (legal(int16_t(k), int16_t(hex ? 2 : 0)))
            got += char(k >= 'a' ? k - 32 : k);
        ticks += s.wait();
    }
    s.key(key_enter);

    // The game's judgement of that text.
    std::string svar = got.empty() ? "-99999999" : got;
    double sv = hex ? double(hextotall(svar)) : answervalue(svar);
    bool ok = (regneart <= 4 && sv == double(p3)) || (regneart == 5 && (sv == t1 || sv == t2));
    if (ok)
        score = int32_t(uint32_t(score) + uint32_t(points(ticks > 300 ? 300 : ticks)));
    else
        miss++;
    s.counted[got.empty() ? r_empty : ok ? r_right : r_wrong]++;
    (void)mode;
}

// A whole game of mode 1-6 from the menu key on, and its score entry.
void game(stream& s, tables& model, int mode)
{
    s.key('0' + mode);
    const gamemode& m = gamemodes[mode - 1];
    beginmode(m);
    score = 0;
    do {
        makeproblem();
        answer(s, mode);
        nextproblem();
    } while (!gameover(m, prob - 1, miss));
    s.counted[r_game + mode - 1]++;

    std::array<int32_t, 200>& t = model[m.table];
    if (score <= t[199]) {
        s.key(pick(1, 511));  // any key leaves the message
        s.counted[r_toolow]++;
        return;
    }
    int n = 199;
    while (n > 0 && t[size_t(n - 1)] < score) {
        t[size_t(n)] = t[size_t(n - 1)];
        n--;
    }
    t[size_t(n)] = score;
    for (int k = pick(0, 40); k > 0; k--) {
        int c = chance(0.8) ? pick(32, 126) : pick(1, 255);
        s.key(c == key_enter ? key_backspace : c);
    }
    s.key(key_enter);
    s.counted[r_named]++;
    viewer(s);
}

// One visit from the menu.
void episode(stream& s, tables& model)
{
    for (int n = chance(0.5) ? pick(1, 6) : 0; n > 0; n--)
        s.key(menujunk());
    s.wait();
    int r = pick(0, 99);
    if (r < 70) {
        game(s, model, pick(1, 6));
    } else if (r < 85) {
        s.key('8');
        viewer(s);
    } else if (r < 95) {
        s.key(chance(0.5) ? '0' : chance(0.5) ? 'A' : 'a');
        s.key(pick(1, 511));  // any key leaves
        s.counted[r_info]++;
    } else {
        s.key('7');  // does nothing
    }
}

// A score file as a long-played game may leave: every table holds some
// entries, in order, with names of any characters and dates.
std::vector<uint8_t> prepared()
{
    std::vector<uint8_t> img(hsize, 0);
    for (int t = 0; t < 7; t++) {
        int n = chance(0.4) ? 200 : pick(0, 200);  // full tables lose their last entry
        int32_t s = pick(0, 30000);
        for (int p = 0; p < n; p++) {
            uint8_t* e = img.data() + t * 8600 + p * 43;
            int len = pick(1, 32);
            for (int k = 0; k < len; k++)
                e[k] = uint8_t(pick(32, 255));
            s -= pick(0, 300);
            uint32_t u = uint32_t(s);
            e[32] = uint8_t(u >> 24), e[33] = uint8_t(u >> 16), e[34] = uint8_t(u >> 8), e[35] = uint8_t(u);
            int day = pick(1, 31);
            e[36] = uint8_t('0' + day / 10), e[37] = uint8_t('0' + day % 10), e[38] = uint8_t(pick(1, 12));
            std::memcpy(e + 39, "1996", 4);
        }
    }
    return img;
}
}  // namespace

int main(int argc, char** argv)
{
    long runs = 24, keys = 4000, chain = 8;
    uint32_t seed = 1;
    for (int i = 1; i < argc; i += 2) {
        std::string a = argv[i];
        long v = i + 1 < argc ? std::atol(argv[i + 1]) : -1;
        if (a == "--runs" && v >= 0)
            runs = v;
        else if (a == "--keys" && v >= 0)
            keys = v;
        else if (a == "--seed" && v >= 0)
            seed = uint32_t(v);
        else if (a == "--chain" && v > 0)
            chain = v;
        else {
            std::fprintf(stderr, "usage: quorvel-soak [--runs N] [--keys K] [--seed S] [--chain C]\n");
            return 2;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    long total = 0, counted[16] = {};
    int failures = 0;
    std::string dir;
    for (long run = 0; run < runs; run++) {
        const uint32_t s = seed + uint32_t(run);
        rng.seed(s);
        if (run % chain == 0) {
            dir = gamedir();
            if ((run / chain) % 2 == 1)
                writefile(dir + "/QUORVEL.HSC", prepared());
        }
        const std::vector<uint8_t> before = readfile(dir + "/QUORVEL.HSC");
        tables model = scoresof(before.empty() ? std::vector<uint8_t>(size_t(hsize), 0) : before);

        pf_randomize(s);  // the replay's generator, seeded as the program seeds it
        stream st;
        while (st.keys < keys)
            episode(st, model);
        const bool quit = chance(0.1);
        if (quit)
            st.key('9');
        total += st.keys;

        std::vector<std::string> args = {"--seed", std::to_string(s)};
        if (chance(0.5))
            args.insert(args.end(), {"--date", "2001-03-05"});
        childresult r = runreplay(dir, st.text, args, {}, 120000);

        std::string fault;
        const int want = quit ? 0 : 3;
        if (r.status != want)
            fault = r.status == -1 ? "no end within 120 s"
                                   : "status " + std::to_string(r.status) + ", not " + std::to_string(want);
        const bool hsc = exists(dir + "/QUORVEL.HSC");
        const std::vector<uint8_t> after = readfile(dir + "/QUORVEL.HSC");
        if (fault.empty() && hsc)
            fault = checkscores(after);
        // The score file has its lock beside it once a save was made.
        const bool journal = exists(dir + "/QUORVEL.CSV");
        if (fault.empty() && names(dir).size() != (hsc ? 4u : 2u) + (journal ? 1u : 0u))
            fault = "a file left beside the score file";
        if (fault.empty() && model != scoresof(hsc ? after : std::vector<uint8_t>(size_t(hsize), 0)))
            fault = "the tables do not hold the scores the games made";
        if (!fault.empty()) {
            failures++;
            std::string keep = dir + "/failed-" + std::to_string(s) + ".script";
            writefile(keep, st.text);
            std::fprintf(stderr, "seed %u: %s (script kept in %s)\n%s", s, fault.c_str(), keep.c_str(), r.out.c_str());
            dir = gamedir();  // the next runs start elsewhere
            continue;
        }
        for (int k = 0; k < 16; k++)
            counted[k] += st.counted[k];
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %ld runs, %ld keys in %.1f s, %d failed\n", runs, total, secs, failures);
    std::printf("soak: games of modes 1-6: %ld %ld %ld %ld %ld %ld; answers right %ld, wrong %ld, empty %ld\n",
                counted[r_game], counted[r_game + 1], counted[r_game + 2], counted[r_game + 3], counted[r_game + 4],
                counted[r_game + 5], counted[r_right], counted[r_wrong], counted[r_empty]);
    std::printf("soak: scores entered %ld, too low %ld; viewer %ld times, information screens %ld\n", counted[r_named],
                counted[r_toolow], counted[r_viewer], counted[r_info]);
    for (int k = 0; k < 6; k++)
        if (runs >= 8 && counted[r_game + k] == 0) {
            std::printf("soak: mode %d was never played\n", k + 1);
            failures++;
        }
    if (runs >= 8 && (counted[r_named] == 0 || counted[r_toolow] == 0 || counted[r_info] == 0)) {
        std::printf("soak: a screen was never reached\n");
        failures++;
    }
    return failures ? 1 : 0;
}
