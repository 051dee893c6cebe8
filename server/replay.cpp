// A session's recording replayed by the game's own code (quorvel-replay)
// in a scratch folder of its own, with a time limit, for the scores and the
// challenges the server can trust: the recording's first line may give
// only the options that shape a session, each checked, and one replay at a
// time runs for each player, a few at once for the class.
#include "server/serve.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const int replaylimit = 10;      // seconds a replay may take
const size_t replaysatonce = 6;  // of the server's threads; the others go on taking lines

// The players whose score is being replayed: one at a time for each, so
// that a page cannot hold the server's threads with replays.
std::set<std::string> replaying;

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

}  // namespace

bool replaysession(const std::string& player, const std::string& recording, const std::string& base, replayed& out,
                   reply& refused)
{
    const std::string why = replayoptions(recording, player, out.options);
    if (!why.empty()) {
        refused = refusal(400, why);
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(served);
        if (replaying.count(player)) {
            refused = refusal(429, "a game of yours is being replayed: the page sends again later");
            return false;
        }
        if (replaying.size() >= replaysatonce) {
            refused = refusal(503, "the server is replaying other games: the page sends again later");
            return false;
        }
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
    if (!mkdtemp(name)) {
        refused = refusal(503, "no scratch folder for the replay: the page sends again later");
        return false;
    }
    const std::string scratch = name;
    if ((base.empty() || writewhole(scratch + "/QUORVEL.HSC", base)) &&
        writewhole(scratch + "/session.txt", recording)) {
        out.status = runreplay(scratch, out.options);
        out.scores = readwhole(scratch + "/QUORVEL.HSC");
        out.journal = readwhole(scratch + "/QUORVEL.CSV");
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return true;
}
