// quorvel-serve --data DIR --fonts DIR --site DIR [--port N] [--bind ADDR]
// [--cert FILE --key FILE]: the class on the school's network. It plays no
// game: it serves the site, keeps the class folder DIR (where it runs, as
// the game does) and tells the pupils' and the teacher's addresses, until
// SIGTERM or Ctrl+C, after which it answers what it was handling and ends.
#include "platform/common/datadir.h"
#include "platform/common/door.h"
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "server/http.h"
#include "server/serve.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <iterator>
#include <malloc.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/random.h>
#include <unistd.h>

std::mutex served;
std::string sitedir, fontsdir, replayer, teachertoken;

reply refusal(unsigned status, const std::string& why)
{
    reply r;
    r.status = status;
    r.body = nlohmann::json({{"error", why}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return r;
}

reply answer(const std::string& json)
{
    reply r;
    r.body = json + "\n";
    return r;
}

std::string randomkey()
{
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n < 0 && errno != EINTR)
            door_fail(std::string("no random numbers: ") + std::strerror(errno));
        got += n > 0 ? size_t(n) : 0;
    }
    static const char hex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char c : b) {
        key += hex[c >> 4];
        key += hex[c & 15];
    }
    return key;
}

namespace {

std::string readpem(const std::string& path, const char* what)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        door_fail(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The address the pupils type: the one listened on, else the machine's
// first on its network.
std::string hostname()
{
    if (!door.bind.empty())
        return door.bind.find(':') != std::string::npos ? "[" + door.bind + "]" : door.bind;
    ifaddrs* all = nullptr;
    std::string found = "localhost";
    if (getifaddrs(&all) == 0) {
        for (ifaddrs* i = all; i; i = i->ifa_next)
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
                char text[INET_ADDRSTRLEN];
                const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
                if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && std::strncmp(text, "127.", 4) != 0) {
                    found = text;
                    break;
                }
            }
        freeifaddrs(all);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    door_read(door_serve, argc, argv);
    if (door.site.empty())
        door_refuse("--site DIR is wanted: the browser build to serve");
    char real[PATH_MAX];
    if (!realpath(door.site.c_str(), real) || access((std::string(real) + "/index.html").c_str(), R_OK) != 0)
        door_fail("no browser build in " + door.site + ": build it with ./play.sh web");
    sitedir = real;
    fontsdir = door.fonts.empty() ? door_absolute(".") : door.fonts;
    replayer = door_selffolder() + "/quorvel-replay";
    if (access(replayer.c_str(), X_OK) != 0)
        door_fail("the replay program " + replayer + " is missing");
    const std::string cert = door.cert.empty() ? "" : readpem(door.cert, "certificate");
    const std::string key = door.key.empty() ? "" : readpem(door.key, "key");
    door_enter();
    if (door.data.empty())
        door_refuse("--data DIR is wanted: the class folder");

    // The requests' threads inherit a mask that leaves the signals to end
    // to the wait below.
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Two heaps for the threads instead of one each: what a report or a
    // batch of lines takes is given back to one pool, not kept in many.
    mallopt(M_ARENA_MAX, 2);
    loadhi();
    readjournalkeys();
    readchallenges();
    teachertoken = randomkey();
    uint16_t port = 0;
    const std::string why = startserver(door.bind, door.port, cert, key, port);
    if (!why.empty())
        door_fail(why);
    const std::string base =
        std::string(cert.empty() ? "http" : "https") + "://" + hostname() + ":" + std::to_string(port) + "/";
    std::printf("Pupils open %s\nThe teacher opens %steacher?token=%s\n", base.c_str(), base.c_str(),
                teachertoken.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the class folder is %s; Ctrl+C ends\n", door.name.c_str(), door.data.c_str());
    const timespec second{1, 0};
    while (sigtimedwait(&ending, nullptr, &second) < 0)
        releasewaiting(false);
    stopserver();
    return 0;
}
