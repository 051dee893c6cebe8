// The day's challenge the server can trust. At a challenge's end the page
// sends the session's recording with the last journal line of the game;
// the server replays the recording with the game's own code and holds the
// answers the replay gives against the lines the class journal holds of
// that game (its player, start and mode): every problem asked, typed, timed
// and scored alike, on the date the recording was played. A game that
// agrees is written to challenges.csv of the class folder with its figures,
// and the served class's ranking counts a challenge only when its lines
// still add up to those figures; one that does not is refused and told to
// the teacher's page, and its lines rank nowhere.
#include "platform/platform.h"
#include "quorvel/journal/journal.h"
#include "server/serve.h"
#include "stats/stats.h"

#include <map>
#include <nlohmann/json.hpp>

namespace {

const char verifiedname[] = "challenges.csv";
const char verifiedhead[] = "player,game,mode,problems,right,ticks,score,lastproblem\r\n";
const int32_t verifiedmost = 16 << 20;  // bytes of the file read at start

// What the lines of a game add up to, as the class report gathers them.
struct figures {
    int32_t problems = 0, right = 0, ticks = 0, score = 0, lastproblem = 0;
    bool operator==(const figures&) const = default;
};

std::mutex verifying;                     // of `verified`
std::map<std::string, figures> verified;  // by player TAB packed start TAB mode

std::string keyof(const std::string& player, const std::string& game, const std::string& mode)
{
    return player + '\t' + std::to_string(packtime(game)) + '\t' + mode;
}

figures addup(const std::map<int32_t, jline>& lines)
{
    figures f;
    for (const auto& [problem, l] : lines) {
        f.problems++;
        f.right += l.right;
        f.ticks = f.ticks > INT32_MAX - l.ticks ? INT32_MAX : f.ticks + l.ticks;
        f.score = l.score;
        f.lastproblem = problem;
    }
    return f;
}

bool sameanswer(const jline& a, const jline& b)
{
    return a.mode == b.mode && a.kind == b.kind && a.difficulty == b.difficulty && a.question == b.question &&
           a.answer == b.answer && a.typed == b.typed && a.ticks == b.ticks && a.points == b.points &&
           a.right == b.right && a.score == b.score;
}

// The recording's option `o` and its value, as the replay took them.
std::string optionof(const std::vector<std::string>& options, const std::string& o, bool& given)
{
    given = false;
    for (size_t k = 0; k < options.size(); k++)
        if (options[k] == o) {
            given = true;
            return k + 1 < options.size() ? options[k + 1] : "";
        }
    return "";
}

void told(const std::string& type, const std::string& player, const jline& l, int32_t score)
{
    tellteacher(nlohmann::json({{"type", type}, {"player", player}, {"challenge", l.mode}, {"score", score}})
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

void readchallenges()
{
    const int f = pf_open(verifiedname, pf_read);
    if (f < 0)
        return;
    const int32_t size = pf_filesize(f);
    std::string text(size_t(size > 0 && size < verifiedmost ? size : size > 0 ? verifiedmost : 0), '\0');
    const int32_t n = pf_readblock(f, text.data(), int32_t(text.size()));
    pf_close(f);
    text.resize(n > 0 ? size_t(n) : 0);
    std::lock_guard<std::mutex> hold(verifying);
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos)
            break;  // a line cut short by a crash
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> w;
        figures g;
        if (line.size() > 1024 || !csvsplit(line, w) || w.size() != 8 || !jnumber(w[3], g.problems) ||
            !jnumber(w[4], g.right) || !jnumber(w[5], g.ticks) || !jnumber(w[6], g.score) ||
            !jnumber(w[7], g.lastproblem))
            continue;                                       // the header, or no line of this file
        verified[keyof(playername(w[0]), w[1], w[2])] = g;  // a later line is the game verified again
    }
}

bool trustedchallenge(const playedgame& g)
{
    const figures f{g.problems, g.right, g.ticks, g.score, g.lastproblem};
    std::lock_guard<std::mutex> hold(verifying);
    const auto at = verified.find(playerof(g) + '\t' + std::to_string(g.begun) + '\t' + modeof(g));
    return at != verified.end() && at->second == f;
}

reply takechallenge(const std::string& player, const std::string& body)
{
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("recording") || !j["recording"].is_string() ||
        !j.contains("line") || !j["line"].is_string())
        return refusal(400, "a challenge is {\"recording\", \"line\"}: its recording and a journal line of its game");
    std::string row = j["line"].get<std::string>();
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r'))
        row.pop_back();
    jline claimed;
    if (row.size() > 2048 || !jparse(row, claimed))
        return refusal(400, "the line is no journal line");
    if (claimed.player != player)
        return refusal(403, "the line is not " + player + "'s");
    if (!challengeword(claimed.mode))
        return refusal(400, "the line is no challenge's");
    const std::string key = jgamekey(claimed);
    replayed r;
    reply refused;
    if (!replaysession(player, j["recording"].get<std::string>(), "", r, refused))
        return refused;
    bool challenged = false, dated = false;
    optionof(r.options, "--challenge", challenged);
    if (!challenged)
        return refusal(400, "the recording is of no challenge");
    if (optionof(r.options, "--date", dated) != claimed.game.substr(0, 10))
        return refusal(400, "the recording is of another day's challenge than its line");

    // The game's answers as the replay gives them, and as the class journal
    // holds them.
    jbook replay;
    jparsetext(r.journal, replay);
    std::map<int32_t, jline> given, held;
    for (const jline& l : replay.lines)
        if (challengeword(l.mode) && l.player == player)
            given.emplace(l.problem, l);
    if (given.empty() && r.status < 0)
        return refusal(503, "the replay could not run: the page sends again later");
    jbook counts;
    jeach(journalname, counts, [&held, &key](jline& l) {
        if (jgamekey(l) == key)
            held.emplace(l.problem, l);
    });
    bool agrees = !given.empty(), missing = false;
    for (const auto& [problem, l] : given) {
        const auto at = held.find(problem);
        if (at == held.end())
            missing = true;
        else
            agrees = agrees && sameanswer(l, at->second);
    }
    for (const auto& [problem, l] : held)
        agrees = agrees && given.count(problem);
    const figures f = addup(held);
    if (!agrees) {
        told("refused", player, claimed, f.score);
        return refusal(422, "the game's replay of the recording does not give the answers of that challenge");
    }
    if (missing)
        return refusal(409, "the challenge's answers have not all come yet: the page sends them first");

    bool fresh;
    {
        std::lock_guard<std::mutex> hold(verifying);
        const std::string vkey = keyof(player, claimed.game, claimed.mode);
        fresh = !verified.count(vkey) || !(verified[vkey] == f);
        if (fresh) {
            const std::string line = csvfield(player) + "," + csvfield(claimed.game) + "," + csvfield(claimed.mode) +
                                     "," + std::to_string(f.problems) + "," + std::to_string(f.right) + "," +
                                     std::to_string(f.ticks) + "," + std::to_string(f.score) + "," +
                                     std::to_string(f.lastproblem) + "\r\n";
            if (pf_appendfile(verifiedname, line.data(), int32_t(line.size()), verifiedhead) != 0)
                return refusal(503, "the class folder cannot be written now: the page sends again later");
            verified[vkey] = f;
        }
    }
    if (fresh)
        told("challenge", player, claimed, f.score);
    return answer(nlohmann::json({{"verified", true}, {"score", f.score}}).dump());
}
