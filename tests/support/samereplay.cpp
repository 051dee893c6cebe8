/*
 * Plays the same scripts through the native replay and through another build passed in as a
 * function, and expects equal status, output and files. Two entry points build tables of cases and
 * hand them to one loop, which runs the native build, resets the directory, runs the other build
 * and compares what each left. A ready-made runner starts such a build by a shell command. The
 * drill case feeds on the journal and score file of a native run made just before it, so that run
 * must succeed first.
 */
#include "tests/support/samereplay.h"
#include "quorvel/drill/drill.h"
#include "quorvel/game/numtext.h"
#include "tests/support/journalgames.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace {

// Single quotes keep the shell from expanding what is inside, so the text itself must hold no
// single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Every file a run left in dir but the script and the captured output.
std::map<std::string, std::vector<uint8_t>> leftin(const std::string& dir)
{
    // Held by name, so the order in which readdir finds the files does not matter. A directory
    // that cannot be opened gives an empty map.
    std::map<std::string, std::vector<uint8_t>> files;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string n = e->d_name;
        // Output is compared through runresult instead. One runner deletes these three files and
        // another leaves them, so counting them would make equal runs look different.
        if (n != "." && n != ".." && n != ".script" && n != ".stdout" && n != ".stderr")
            files[n] = readfile(dir + "/" + n);
    }
    if (d)
        closedir(d);
    return files;
}

// The script with a screenshot after every `every` tokens.
std::string withshots(const std::string& script, int every)
{
    // Tokens are split at white space alone: a quoted text in the script must hold no space, or a
    // shot could land inside it.
    std::istringstream in(script);
    std::string token, out;
    int n = 0;
    while (in >> token) {
        out += token + " ";
        // The number is the count of script tokens so far, which keeps the names apart within a
        // run. With every = 3, "a b c d" becomes "a b c shot:s3 d". A value of 0 would divide by
        // zero.
        if (++n % every == 0)
            out += "shot:s" + std::to_string(n) + " ";
    }
    return out;
}

// One row of a case table. The label only marks failures, and args get the shared options added
// behind them.
struct run {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // put in the directory first
};

// Runs each case natively and then by the other build in the same directory, set
// up alike (so that even the paths in messages agree), and compares all
// they leave.
void expectsame(const replayer& other, const std::vector<run>& runs)
{
    for (const run& c : runs) {
        SCOPED_TRACE(c.what);
        const std::string dir = gamedir();
        // Taken while the directory holds nothing but the fonts, so that setup can tell by name
        // what to keep.
        const auto fonts = leftin(dir);
        std::vector<std::string> args = c.args;
        // The journal's player is named: the login name it would take
        // otherwise is the machine's natively and another elsewhere.
        args.insert(args.end(), {"--shots", dir, "--player", "pat"});
        // Used before both runs. It removes what the last run left and writes the case's own files
        // anew, since a run may have changed them; without it the second build would start from
        // the first one's journal and scores.
        auto setup = [&] {
            for (const auto& [name, bytes] : leftin(dir))
                if (!fonts.count(name))
                    std::remove((dir + "/" + name).c_str());
            for (const auto& [name, text] : c.files)
                writefile(dir + "/" + name, text);
        };
        setup();
        const runresult n = replay(dir, c.script, args);
        // Must be read before the second setup, which deletes these files.
        const auto nf = leftin(dir);
        setup();
        const runresult w = other(dir, c.script, args);
        const auto wf = leftin(dir);
        EXPECT_EQ(w.status, n.status);
        EXPECT_EQ(w.out, n.out);
        EXPECT_EQ(w.err, n.err);
        // Guards against two runs that agree because neither did anything. With two fonts and one
        // given file, a fourth must appear. Other statuses are refusals, which may leave nothing.
        if (n.status == 0 || n.status == 3) {
            EXPECT_GT(nf.size(), fonts.size() + c.files.size()) << "the run left nothing to compare";
        }
        // A missing file leaves the function at once, so the end iterator is not dereferenced; the
        // remaining cases are then not run.
        for (const auto& [name, bytes] : nf) {
            auto it = wf.find(name);
            ASSERT_NE(it, wf.end()) << name << " missing from the other replay's run";
            EXPECT_TRUE(it->second == bytes) << name << " differs";
        }
        // The loop finds files the other run lacks or has with other bytes; equal counts then rule
        // out extra ones.
        EXPECT_EQ(wf.size(), nf.size());
    }
}

}  // namespace

runresult shellreplay(const std::string& dir, const std::string& command, const std::string& script,
                      const std::vector<std::string>& args)
{
    writefile(dir + "/.script", script);
    // The command goes in unquoted, so it may bring arguments of its own. With exec it takes the
    // shell's place, and the status below is its own rather than the shell's.
    std::string cmd = "cd " + quoted(dir) + " && exec " + command;
    for (const std::string& a : args) {
        cmd += ' ';
        cmd += quoted(a);
    }
    cmd += " <.script >.stdout 2>.stderr";
    const int st = std::system(cmd.c_str());
    // An exit with 3 gives 3; an end by signal 9 gives 137.
    runresult r{WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), {}, {}};
    std::vector<uint8_t> out = readfile(dir + "/.stdout"), err = readfile(dir + "/.stderr");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

void samewholegames(const replayer& other)
{
    const std::string date = "2024-03-05";
    // Seed and date go to the planner here and again to the replay as options below, so they must
    // be changed together.
    const plannedgames all = plangames(77, date, {1, 2, 3, 4, 5, 6}, 500);
    const plannedgames hex = plangames(4040, date, {6, 6, 3}, 30);
    expectsame(
        other,
        {
            {"six modes, shots all along", withshots(all.script, 3), {"--seed", "77", "--date", date}, {}},
            {"hexadecimal twice, then division", withshots(hex.script, 2), {"--seed", "4040", "--date", date}, {}},
        });

    // The drill on the journal and the scores those games left.
    const std::string played = gamedir();
    // Played natively and without shots. A failure ends the test, for the next case needs both
    // files.
    ASSERT_EQ(replay(played, all.script, {"--seed", "77", "--date", date, "--player", "pat"}).status, 0);
    const std::vector<uint8_t> csv = readfile(played + "/QUORVEL.CSV"), hsc = readfile(played + "/QUORVEL.HSC");
    expectsame(other, {{"the drill on those games' journal",
                        withshots("Enter \"1\" Enter Enter \"2\" Enter Enter Enter \"3\" Enter Esc Enter \"8\" Esc", 1),
                        {"--drill", "--seed", "12", "--date", "2024-03-06"},
                        {{"QUORVEL.CSV", std::string(csv.begin(), csv.end())},
                         {"QUORVEL.HSC", std::string(hsc.begin(), hsc.end())}}}});

    // Today's challenge of a class, some answers right, one wrong, one empty.
    std::string challenge = "shot:first ";
    int n = 0;
    for (const given& g : challengeproblems(challengeseed(2001, 3, 5, "5b"))) {
        const int32_t answer = n % 5 == 1 ? g.p3 + 1 : g.p3;
        // Counting from 0, problems 1 and 6 get an answer one too large, and 3 and 10 a bare
        // Enter. Where both rules meet, as at 31, the bare Enter wins. The wait grows by one each
        // time, so the answer times differ.
        challenge +=
            n % 7 == 3 ? "wait:20 Enter " : "\"" + ltos(answer) + "\" wait:" + std::to_string(3 + n) + " Enter ";
        // n moves on only here, after both rules have used it, so shots follow the fourth and
        // eighth problems as c4 and c8.
        if (++n % 4 == 0)
            challenge += "shot:c" + std::to_string(n) + " ";
    }
    expectsame(other, {{"today's challenge",
                        challenge + "shot:over Enter",
                        {"--challenge", "--class", "5b", "--date", "2001-03-05", "--seed", "5"},
                        {}}});
}

void samescreensandrefusals(const replayer& other)
{
    const std::string lesson = "# sums\n+ 1-9 1-9\nx 2-5 2-5\ncount 3\n";
    // A status named in a label is not tested by itself: what is expected is that both builds give
    // the same one.
    expectsame(other, {
                          {"menu, instructions, tables, viewer pages",
                           "shot:menu \"0\" shot:instruct Esc \"A\" shot:table Esc \"8\" shot:viewer PgDn shot:pgdn "
                           "Down Down shot:down "
                           "Right shot:right End shot:end Home shot:home Esc shot:back \"9\"",
                           {},
                           {}},
                          {"the script used up (status 3)",
                           "shot:menu \"1\" \"12\" Enter",
                           {"--seed", "3", "--date", "2025-01-01"},
                           {}},
                          {"an unknown token (status 2)", "shot:menu nosuchkey", {}, {}},
                          {"a score file too short (status 100)", "shot:menu Esc", {}, {{"QUORVEL.HSC", "short"}}},
                          {"a lesson",
                           "shot:lesson \"7\" Enter Enter \"7\" Enter Enter \"42\" Enter Enter shot:over Enter",
                           {"--drill", "--lesson", "sums.txt", "--seed", "9", "--date", "2025-02-03"},
                           {{"sums.txt", lesson}}},
                          {"a bad option", "", {"--seed", "x"}, {}},
                          {"a bad lesson", "Enter", {"--drill", "--lesson", "bad.txt"}, {{"bad.txt", "3+4\n"}}},
                      });
}
