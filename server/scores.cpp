// Scores the server can trust: a finished game's entry is placed in the
// class score file only when the game's own code, replaying the page's
// recording of the session in a scratch folder of its own, gives it. The
// scratch folder starts with the score file the session began with, so that
// the replay asks for a name where the page did; what the replay adds to it
// are the session's entries, placed by the game's rule for entries of
// another copy (takehi), never twice.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "server/serve.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gnutls/gnutls.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const char* const hifile = "QUORVEL.HSC";
const int32_t hisize = hsc_size, entrysize = hsc_entrysize, tablesize = hsc_tablesize;
const int replaylimit = 10;      // seconds a replay may take
const size_t replaysatonce = 6;  // of the server's threads; the others go on taking lines

// The players whose score is being replayed: one at a time for each, so
// that a page cannot hold the server's threads with replays.
std::set<std::string> replaying;

struct entry {
    uint8_t mode;
    std::string bytes;  // its 43 bytes
};

int32_t scoreof(const std::string& e)
{
    return int32_t(uint32_t(uint8_t(e[32])) << 24 | uint32_t(uint8_t(e[33])) << 16 | uint32_t(uint8_t(e[34])) << 8 |
                   uint32_t(uint8_t(e[35])));
}

// The words of the recording's first line, as the shell reads them: plain,
// or in single quotes with '\'' for a quote.
bool shellwords(const std::string& line, std::vector<std::string>& words)
{
    size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && line[k] == ' ')
            k++;
        if (k == line.size())
            break;
        std::string w;
        while (k < line.size() && line[k] != ' ') {
            if (line[k] == '\\' && k + 1 < line.size()) {
                w += line[k + 1];
                k += 2;
            } else if (line[k] == '\'') {
                const size_t end = line.find('\'', k + 1);
                if (end == std::string::npos)
                    return false;
                w += line.substr(k + 1, end - k - 1);
                k = end + 1;
            } else {
                w += line[k++];
            }
        }
        words.push_back(w);
    }
    return true;
}

// The replay's options from the recording's first line: only those that
// shape a session, each checked. Empty when it is no recording of the
// player's; else why.
std::string replayoptions(const std::string& recording, const std::string& player, std::vector<std::string>& args)
{
    const std::string head = recording.substr(0, recording.find('\n'));
    std::vector<std::string> w;
    if (!shellwords(head, w) || w.size() < 3 || w[0] != "#" || w[1] != "zindrako" || w[2] != "replay")
        return "the recording does not begin as a recording does";
    bool named = false;
    for (size_t k = 3; k + 1 < w.size(); k++) {
        const std::string& o = w[k];
        const std::string v = w[k + 1];
        if (o == "--drill" || o == "--challenge") {
            args.push_back(o);
            continue;
        }
        if (o == "--seed" || o == "--date" || o == "--class" || o == "--player") {
            if (o == "--player" && v != player)
                return "the recording is not " + player + "'s";
            named = named || o == "--player";
            args.insert(args.end(), {o, v});
            k++;
            continue;
        }
        if (o == "--lesson") {
            // The installed lessons only, by their names.
            const std::string name = v.substr(v.rfind('/') + 1);
            const std::string installed = fontsdir + "/lessons/" + name;
            if (name.empty() || name[0] == '.' || access(installed.c_str(), R_OK) != 0)
                return "the recording's lesson is not one of the installed lessons";
            args.insert(args.end(), {o, installed});
            k++;
            continue;
        }
        return "the recording's first line has " + o + ", which no session has";
    }
    if (!named)
        return "the recording names no player";
    // A session's recording holds keys, waits and screenshots; "hold", which
    // waits for a signal, only keeps a replay from ending.
    for (size_t at = recording.find("hold", head.size()); at != std::string::npos;
         at = recording.find("hold", at + 1)) {
        const bool starts =
                       at == 0 || recording[at - 1] == ' ' || recording[at - 1] == '\n' || recording[at - 1] == '\t',
                   ends = at + 4 == recording.size() || std::strchr(" \r\n\t", recording[at + 4]);
        if (starts && ends)
            return "the recording holds \"hold\", which no session has";
    }
    return "";
}

std::string readwhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writewhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Runs the replay in the scratch folder, at most replaylimit seconds; its
// exit status, or -1 when it could not run or took too long.
int runreplay(const std::string& scratch, const std::vector<std::string>& options)
{
    std::vector<std::string> a = {replayer, "--data", scratch, "--fonts", fontsdir};
    a.insert(a.end(), options.begin(), options.end());
    a.push_back(scratch + "/session.txt");
    std::vector<char*> argv;
    for (std::string& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string home = "HOME=" + scratch, data = "XDG_DATA_HOME=" + scratch + "/.private",
                config = "XDG_CONFIG_HOME=" + scratch + "/.config", path = "PATH=/usr/bin:/bin";
    char* env[] = {home.data(), data.data(), config.data(), path.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, replayer.c_str(), &files, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(replaylimit);
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child)
            break;
        if (got < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The entries of `after` that `before` does not hold (as many times as
// `after` holds them more often).
std::vector<entry> added(const std::string& before, const std::string& after)
{
    std::vector<entry> out;
    for (uint8_t m = 0; m < hsc_tables; m++) {
        std::map<std::string, int> had;
        for (int32_t k = 0; k < hsc_entries; k++)
            had[before.substr(size_t(m * tablesize + k * entrysize), entrysize)]++;
        for (int32_t k = 0; k < hsc_entries; k++) {
            const std::string e = after.substr(size_t(m * tablesize + k * entrysize), entrysize);
            if (e == std::string(entrysize, '\0'))
                continue;
            if (had[e] > 0)
                had[e]--;
            else
                out.push_back({m, e});
        }
    }
    return out;
}

// The class's score file as it is now; empty tables when it is missing.
std::string readclass()
{
    std::string bytes(size_t(hisize), '\0');
    const int f = pf_open(hifile, pf_read);
    if (f >= 0) {
        if (pf_readblock(f, bytes.data(), hisize) != hisize)
            bytes.assign(size_t(hisize), '\0');
        pf_close(f);
    }
    return bytes;
}

// Places the entries in the class's score file under its lock, through the
// score image; how many were placed, or -1 when the file could not be
// written.
int placeclass(const std::vector<entry>& entries)
{
    const int lock = pf_lock(hifile);
    if (lock < 0)
        return -1;
    const std::string now = readclass();
    for (int32_t k = 0; k < hisize; k++)
        hiwrite(uint16_t(k), uint8_t(now[size_t(k)]));
    int placed = 0;
    for (const entry& e : entries)
        placed += takehi(e.mode, reinterpret_cast<const uint8_t*>(e.bytes.data())) < hsc_entries;
    int result = placed;
    if (placed) {
        std::string out(size_t(hisize), '\0');
        for (int32_t k = 0; k < hisize; k++)
            out[size_t(k)] = char(hiread(uint16_t(k)));
        if (pf_replacefile(hifile, out.data(), hisize) != 0)
            result = -1;
    }
    pf_unlock(lock);
    return result;
}

bool frombase64(const std::string& text, std::string& out)
{
    gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), unsigned(text.size())};
    gnutls_datum_t got{nullptr, 0};
    if (gnutls_base64_decode2(&in, &got) != 0)
        return false;
    out.assign(reinterpret_cast<char*>(got.data), got.size);
    gnutls_free(got.data);
    return true;
}

}  // namespace

std::string classscores() { return readclass(); }

reply takescore(const std::string& player, const std::string& body)
{
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("recording") || !j["recording"].is_string() ||
        !j.contains("mode") || !j["mode"].is_number_integer() || !j.contains("score") ||
        !j["score"].is_number_integer())
        return refusal(400, "a score is {\"recording\", \"base\", \"mode\", \"score\"}");
    const std::string recording = j["recording"].get<std::string>();
    const int64_t mode = j["mode"].get<int64_t>(), score = j["score"].get<int64_t>();
    if (mode < 0 || mode >= hsc_tables || score < INT32_MIN || score > INT32_MAX)
        return refusal(400, "no such table or score");
    std::string base(size_t(hisize), '\0');
    if (j.contains("base") &&
        (!j["base"].is_string() || !frombase64(j["base"].get<std::string>(), base) || base.size() != size_t(hisize)))
        return refusal(400, "the base is a score file of " + std::to_string(hisize) + " bytes, in base64");
    std::vector<std::string> options;
    const std::string why = replayoptions(recording, player, options);
    if (!why.empty())
        return refusal(400, why);

    {
        std::lock_guard<std::mutex> hold(served);
        if (replaying.count(player))
            return refusal(429, "a score of yours is being replayed: the page sends again later");
        if (replaying.size() >= replaysatonce)
            return refusal(503, "the server is replaying other scores: the page sends again later");
        replaying.insert(player);
    }
    struct done {
        std::string who;
        ~done()
        {
            std::lock_guard<std::mutex> hold(served);
            replaying.erase(who);
        }
    } finished{player};

    char name[] = "/tmp/zindrako-serve-XXXXXX";
    if (!mkdtemp(name))
        return refusal(503, "no scratch folder for the replay: the page sends again later");
    const std::string scratch = name;
    std::vector<entry> fresh;
    int status = -1;
    if (writewhole(scratch + "/QUORVEL.HSC", base) && writewhole(scratch + "/session.txt", recording)) {
        status = runreplay(scratch, options);
        const std::string after = readwhole(scratch + "/QUORVEL.HSC");
        if (after.size() == size_t(hisize))
            fresh = added(base, after);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (status < 0 && fresh.empty())
        return refusal(503, "the replay could not run: the page sends again later");
    bool claimed = false;
    for (const entry& e : fresh)
        claimed = claimed || (e.mode == mode && scoreof(e.bytes) == score);
    if (!claimed) {
        tellteacher(nlohmann::json({{"type", "refused"}, {"player", player}, {"mode", mode}, {"score", score}})
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return refusal(422, "the game's replay of the recording does not give that score");
    }
    int placed;
    {
        std::lock_guard<std::mutex> hold(served);  // the score image is one
        placed = placeclass(fresh);
    }
    if (placed < 0)
        return refusal(503, "the class's score file cannot be written now: the page sends again later");
    if (placed > 0)
        tellteacher(nlohmann::json({{"type", "score"}, {"player", player}, {"mode", mode}, {"score", score}}).dump());
    return answer(nlohmann::json({{"placed", placed}}).dump());
}
