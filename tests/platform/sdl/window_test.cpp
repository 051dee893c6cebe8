// The game in a real window: bin/quorvel under Xvfb, looked at through the X
// server and driven with xdotool, against the replay program's picture of
// the same menu. Skips where Xvfb or xdotool is not installed.
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "tests/reliability/reliability.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
using namespace std::chrono_literals;

const std::string bindir = QUORVEL_BIN_DIR;

bool onpath(const char* tool)
{
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos)
            end = p.size();
        std::string dir = p.substr(at, end - at);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The environment of this process changed by `set`: NAME=VALUE replaces or
// adds a variable, a bare NAME removes it.
std::vector<std::string> environment(const std::vector<std::string>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        std::string s = *e;
        bool replaced = false;
        for (const std::string& v : set)
            replaced |= s.substr(0, s.find('=')) == v.substr(0, v.find('='));
        if (!replaced)
            env.push_back(s);
    }
    for (const std::string& v : set)
        if (v.find('=') != std::string::npos)
            env.push_back(v);
    // The private data folder is the test's, unless the test names one.
    bool home = false;
    for (const std::string& v : set)
        home |= v.rfind("XDG_DATA_HOME", 0) == 0;
    if (!home) {
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [](const std::string& v) { return v.rfind("XDG_DATA_HOME=", 0) == 0; }),
                  env.end());
        env.push_back("XDG_DATA_HOME=" + privatehome());
    }
    return env;
}

// Starts argv[0] in dir with standard output and error to files there.
pid_t spawn(std::vector<std::string> argv, const std::string& dir, std::vector<std::string> env)
{
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, ".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, ".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for a child and reaps it: its exit status (128 + signal when it was
// killed), or -1 when it is still running after `limit`. The pid is set to -1
// once reaped, so that it is never waited for or signalled again.
int waitfor(pid_t& pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid > 0) {
        int st = 0;
        const pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            pid = -1;
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        if (r < 0 || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(5ms);
    }
    return -1;
}

std::string text(const std::string& path)
{
    std::vector<uint8_t> b = readfile(path);
    return std::string(b.begin(), b.end());
}

class Window : public testing::Test {
  protected:
    void SetUp() override
    {
        if (!onpath("Xvfb") || !onpath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        dir = gamedir();
        ASSERT_TRUE(exists(dir + "/QUORFONT.BMP") && exists(dir + "/QUORFONT.BMX"));

        // Xvfb picks a free display and tells it when it is ready.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                     dir, environment({}));
        close(fds[1]);
        ASSERT_GT(xvfb, 0);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
    }

    void TearDown() override
    {
        if (game > 0 && waitfor(game, 0ms) < 0) {
            kill(game, SIGKILL);
            waitfor(game, 5000ms);
        }
        if (x)
            XCloseDisplay(x);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            if (waitfor(xvfb, 5000ms) < 0) {
                kill(xvfb, SIGKILL);
                waitfor(xvfb, 5000ms);
            }
        }
        if (!dir.empty() && !HasFailure())
            std::filesystem::remove_all(dir);
    }

    std::string xdotool(const std::string& args)
    {
        std::string cmd = "DISPLAY=" + display + " xdotool " + args + " 2>/dev/null";
        FILE* f = popen(cmd.c_str(), "r");
        if (!f)
            return "";
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, f))
            out += buf;
        pclose(f);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    // Starts the game (with these arguments) and waits for its window. Its
    // settings are kept in the scratch directory, and it traces its
    // presents into .stderr.
    ::Window startgame(std::vector<std::string> args = {}, const std::string& program = "quorvel")
    {
        args.insert(args.begin(), bindir + "/" + program);
        std::filesystem::remove(dir + "/.stderr");
        game = spawn(args, dir,
                     environment({"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "XDG_CONFIG_HOME=" + dir + "/config",
                                  "QUORVEL_TRACE=1"}));
        if (game <= 0)
            return 0;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && waitfor(game, 0ms) < 0) {
            const std::string id =
                xdotool("search --onlyvisible --pid " + std::to_string(game) + " --name '^ZINDRAKO$'");
            if (!id.empty())
                return ::Window(std::strtoul(id.c_str(), nullptr, 10));
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    // The window's picture, one sample from the middle of each of the
    // 320x200 pixels of the game, as 0xRRGGBB.
    std::vector<uint32_t> picture(::Window w)
    {
        XImage* im = XGetImage(x, w, 0, 0, 960, 720, AllPlanes, ZPixmap);
        if (!im)
            return {};
        auto channel = [](unsigned long v, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                shift++;
            }
            return uint32_t(((v >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        std::vector<uint32_t> out(64000);
        for (int y = 0; y < 200; y++)
            for (int x0 = 0; x0 < 320; x0++) {
                const unsigned long v = XGetPixel(im, x0 * 3 + 1, int((y + 0.5) * 3.6));
                out[size_t(y) * 320 + x0] =
                    channel(v, im->red_mask) << 16 | channel(v, im->green_mask) << 8 | channel(v, im->blue_mask);
            }
        XDestroyImage(im);
        return out;
    }

    // How many pictures the game has presented.
    int presents()
    {
        const std::string t = text(dir + "/.stderr");
        int n = 0;
        for (size_t at = 0; (at = t.find(" present ", at)) != std::string::npos; at++)
            n++;
        return n;
    }

    // Waits until the game has presented more than `n` pictures.
    bool presentedafter(int n)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (presents() <= n)
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(10ms);
        return true;
    }

    // Starts a game on a score file that any score enters, types an easy
    // game of empty answers and "Ann", and waits until the window
    // shows `want`, the name prompt; "" once it does, else what went wrong.
    std::string toname(const std::vector<uint32_t>& want);

    std::string dir, display;
    ::Window prompted = 0;  // the window toname typed into
    pid_t xvfb = -1, game = -1;
    Display* x = nullptr;
};

// The replay program's picture of the menu, in the colours of its
// screenshot's palette: the VGA's, or those of --palette contrast.
std::vector<uint32_t> replaymenu(const std::string& dir, const std::vector<std::string>& args = {})
{
    const runresult r = replay(dir, "shot:menu Esc", args);
    if (r.status != 0)
        return {};
    const ::picture shot = readpng(dir + "/menu.png");
    if (shot.width != 320 || shot.height != 200 || shot.palette.size() != 768)
        return {};
    std::vector<uint32_t> out(64000);
    for (size_t i = 0; i < out.size(); i++) {
        const uint8_t* c = &shot.palette[size_t(shot.pixels[i]) * 3];
        for (int k = 0; k < 3; k++)
            out[i] = out[i] << 8 | c[k];
    }
    return out;
}

int differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i] != b[i];
    return n;
}

TEST_F(Window, ShowsTheMenuAndEndsOnNine)
{
    const std::vector<uint32_t> want = replaymenu(dir);
    ASSERT_EQ(want.size(), 64000u) << "quorvel-replay gave no menu picture";

    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    EXPECT_EQ(xdotool("getwindowname " + std::to_string(w)), "ZINDRAKO");
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(x, w, &a), 0);
    EXPECT_EQ(a.width, 960);
    EXPECT_EQ(a.height, 720);

    // The window may show before the first picture is in it.
    int differ = -1;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (differ != 0 && std::chrono::steady_clock::now() < end) {
        differ = differences(picture(w), want);
        if (differ != 0)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(differ, 0) << "pixels that differ from the replay's menu";

    xdotool("windowfocus " + std::to_string(w));
    xdotool("key 9");
    EXPECT_EQ(waitfor(game, 10000ms), 0);
}

TEST_F(Window, ShowsTheMenuInTheContrastPaletteAsItsScreenshotsDo)
{
    const std::vector<uint32_t> want = replaymenu(dir, {"--palette", "contrast"});
    ASSERT_EQ(want.size(), 64000u) << "quorvel-replay gave no menu picture";
    EXPECT_NE(differences(replaymenu(dir), want), 0);
    const ::Window w = startgame({"--palette", "contrast"});
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    int differ = -1;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (differ != 0 && std::chrono::steady_clock::now() < end) {
        differ = differences(picture(w), want);
        if (differ != 0)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(differ, 0) << "pixels that differ from the replay's menu";
    xdotool("windowfocus " + std::to_string(w));
    xdotool("key 9");
    EXPECT_EQ(waitfor(game, 10000ms), 0);
}

TEST_F(Window, EndsOnEscape)
{
    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowfocus " + std::to_string(w));
    xdotool("key Escape");
    EXPECT_EQ(waitfor(game, 10000ms), 0);
}

// zindrako starts the window game in its data directory, made afresh, with
// the font pair read where it lies (here the build's bin/): the options in
// any order, nothing copied, the menu the replay draws.
TEST_F(Window, ZindrakoStartsTheGameInItsDataDirectoryWithTheFontsWhereTheyLie)
{
    const std::vector<uint32_t> want = replaymenu(dir);
    ASSERT_EQ(want.size(), 64000u);
    const std::string data = dir + "/class";
    const ::Window w = startgame({"--window", "--data", data}, "zindrako");
    ASSERT_NE(w, 0u) << "no window; it said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (picture(w) != want && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(differences(picture(w), want), 0);
    xdotool("windowfocus " + std::to_string(w));
    xdotool("key Escape");
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_EQ(text(dir + "/.stderr").rfind("zindrako: high scores are kept in " + data + "/QUORVEL.HSC\n", 0), 0u)
        << text(dir + "/.stderr");
    EXPECT_TRUE(std::filesystem::is_empty(data)) << "nothing but what players make";
}

// What a window manager sends when the player closes the window.
bool sendclose(Display* x, ::Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, w, False, NoEventMask, &e) != 0;
    XFlush(x);
    return sent;
}

TEST_F(Window, ClosingTheWindowEndsWithStatusZero)
{
    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    ASSERT_TRUE(sendclose(x, w));
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_EQ(text(dir + "/.stdout"), "");
}

// A score file whose table 0 holds only negative scores: a game of empty
// answers (0 points) enters it at place 1.
std::vector<uint8_t> negatives()
{
    std::vector<uint8_t> img(60200, 0);
    for (int p = 0; p < 200; p++) {
        img[size_t(p * 43)] = 'n';
        const uint32_t s = uint32_t(-1000 - p);
        for (int k = 0; k < 4; k++)
            img[size_t(p * 43 + 32 + k)] = uint8_t(s >> (24 - 8 * k));
    }
    return img;
}

std::string firstname(const std::string& hsc)
{
    const std::vector<uint8_t> b = readfile(hsc);
    std::string n;
    for (size_t k = 0; k < 32 && k < b.size() && b[k]; k++)
        n += char(b[k]);
    return n;
}

// The keys of an easy game of empty answers, and a name typed at its end.
const char* const toprompt = "1 Return Return Return Return Return Return Return Return Return Return Return Return "
                             "Return Return Return Return A n n";

TEST_F(Window, ClosingTheWindowAtTheNamePromptSavesTheEntry)
{
    writefile(dir + "/QUORVEL.HSC", negatives());
    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowfocus " + std::to_string(w));
    xdotool(std::string("key --delay 5 ") + toprompt);
    // The close reaches the game after the keys.
    ASSERT_TRUE(sendclose(x, w));
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_EQ(firstname(dir + "/QUORVEL.HSC"), "Ann");
}

// The Windows build's window under wine, where it is built: closed at the
// name prompt, it keeps the name typed so far and ends with status 0, as
// the native one does.
TEST_F(Window, TheWindowsBuildClosedAtTheNamePromptUnderWineSavesTheEntry)
{
    const std::string exe = QUORVEL_WINDOWS_BIN "/quorvel.exe";
    if (!exists(exe))
        GTEST_SKIP() << "no Windows build: scripts/windows-build.sh makes " << exe;
    if (!onpath("wine"))
        GTEST_SKIP() << "needs wine";
    writefile(dir + "/QUORVEL.HSC", negatives());
    // Wine runs the game in a process of its own, which the fixture does not
    // know: a quorvel.exe still playing in the scratch directory at the end
    // is ended.
    struct ender {
        std::string dir;
        ~ender()
        {
            for (const auto& p : std::filesystem::directory_iterator("/proc")) {
                std::error_code e;
                if (std::filesystem::read_symlink(p.path() / "cwd", e) != dir || e)
                    continue;
                std::ifstream cmdline(p.path() / "cmdline");
                const std::string command((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
                if (command.find("quorvel.exe") != std::string::npos)
                    kill(pid_t(std::atoi(p.path().filename().c_str())), SIGKILL);
            }
        }
    } ending{std::filesystem::canonical(dir).string()};
    // A wine prefix of its own: wine's programs share one server a prefix,
    // whose desktop takes the display of the first program it served, and
    // the tests that run the replay under wine at the same time have none.
    game =
        spawn({"sh", QUORVEL_SOURCE_DIR "/scripts/wine-run.sh", exe, "--data", ".", "--fonts", ".", "--window"}, dir,
              environment({"DISPLAY=" + display, "WINEPREFIX=" + std::filesystem::absolute(dir + "/.wine").string()}));
    ASSERT_GT(game, 0);
    // Wine's window names no process of ours: the one window of the server.
    std::string id;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (id.empty() && std::chrono::steady_clock::now() < end && waitfor(game, 0ms) < 0) {
        id = xdotool("search --onlyvisible --name '^ZINDRAKO$'");
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(id.empty()) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    const ::Window w = ::Window(std::strtoul(id.c_str(), nullptr, 10));
    xdotool("windowfocus --sync " + std::to_string(w));
    xdotool(std::string("key --delay 30 ") + toprompt);
    // At the prompt once the journal holds the sixteenth answer.
    const auto lines = [&] {
        const std::string j = text(dir + "/QUORVEL.CSV");
        return std::count(j.begin(), j.end(), '\n');
    };
    const auto answered = std::chrono::steady_clock::now() + 20s;
    while (lines() < 17 && std::chrono::steady_clock::now() < answered)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(500ms);  // the name's keys after the last answer
    ASSERT_TRUE(sendclose(x, w));
    EXPECT_EQ(waitfor(game, 20000ms), 0) << text(dir + "/.stderr");
    EXPECT_EQ(firstname(dir + "/QUORVEL.HSC"), "Ann");
}

// The replay's picture of the name prompt with "Ann" typed, which tells
// when the game stands there.
std::vector<uint32_t> promptpicture()
{
    const std::string elsewhere = gamedir();
    writefile(elsewhere + "/QUORVEL.HSC", negatives());
    std::string keys = "\"1\" ";
    for (int k = 0; k < 16; k++)
        keys += "Enter ";
    replay(elsewhere, keys + "\"Ann\" shot:prompt");
    const ::picture shot = readpng(elsewhere + "/prompt.png");
    std::vector<uint32_t> want(shot.pixels.size());
    for (size_t i = 0; i < want.size(); i++) {
        const uint8_t* c = pf_vgapal[shot.pixels[i]];
        for (int k = 0; k < 3; k++)
            want[i] = want[i] << 8 | pf_dac8(c[k]);
    }
    return want;
}

std::string Window::toname(const std::vector<uint32_t>& want)
{
    writefile(dir + "/QUORVEL.HSC", negatives());
    const ::Window w = prompted = startgame();
    if (w == 0)
        return "no window; the game said: " + text(dir + "/.stdout") + text(dir + "/.stderr");
    xdotool("windowfocus " + std::to_string(w));
    xdotool(std::string("key --delay 5 ") + toprompt);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (picture(w) != want && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return picture(w) == want ? "" : "the name prompt was not reached";
}

TEST_F(Window, SignalsAtTheNamePromptSaveTheEntry)
{
    const std::vector<uint32_t> want = promptpicture();
    ASSERT_EQ(want.size(), 64000u);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(toname(want), "");
        kill(game, sig);
        EXPECT_EQ(waitfor(game, 10000ms), 0);
        EXPECT_EQ(firstname(dir + "/QUORVEL.HSC"), "Ann");
    }
}

TEST_F(Window, TheXServerGoneAtTheNamePromptSavesTheEntry)
{
    // As a closed window: the name typed so far is saved, status 0.
    const std::vector<uint32_t> want = promptpicture();
    ASSERT_EQ(want.size(), 64000u);
    ASSERT_EQ(toname(want), "");
    XCloseDisplay(x);  // the test's own connection would end the test
    x = nullptr;
    kill(xvfb, SIGKILL);
    waitfor(xvfb, 5000ms);
    EXPECT_EQ(waitfor(game, 10000ms), 0) << text(dir + "/.stderr");
    EXPECT_EQ(firstname(dir + "/QUORVEL.HSC"), "Ann");
}

TEST_F(Window, TheWindowDestroyedByAnotherClientAtTheNamePromptSavesTheEntry)
{
    // As a closed window: the name typed so far is saved, status 0, and
    // the game asks nothing more of a window that is gone.
    const std::vector<uint32_t> want = promptpicture();
    ASSERT_EQ(want.size(), 64000u);
    ASSERT_EQ(toname(want), "");
    XDestroyWindow(x, prompted);
    XSync(x, False);
    EXPECT_EQ(waitfor(game, 10000ms), 0) << text(dir + "/.stderr");
    EXPECT_EQ(firstname(dir + "/QUORVEL.HSC"), "Ann");
    EXPECT_EQ(text(dir + "/.stdout"), "");

    // At the menu it simply ends.
    const std::vector<uint8_t> saved = readfile(dir + "/QUORVEL.HSC");
    const ::Window w = startgame();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(presentedafter(0));
    XDestroyWindow(x, w);
    XSync(x, False);
    EXPECT_EQ(waitfor(game, 10000ms), 0) << text(dir + "/.stderr");
    EXPECT_EQ(readfile(dir + "/QUORVEL.HSC"), saved);
}

TEST_F(Window, EntriesLeftWaitingAreToldOfInAMessageBoxAtTheEnd)
{
    // The lock cannot be had (a folder in its place), so the entry waits;
    // the game ends from its menu, status 0, and says so in a box too.
    const std::vector<uint32_t> want = promptpicture();
    ASSERT_EQ(want.size(), 64000u);
    ASSERT_EQ(mkdir((dir + "/QUORVEL.HSC.lock").c_str(), 0755), 0);
    ASSERT_EQ(toname(want), "");
    xdotool("key --delay 50 Return Escape 9");
    ::Window box = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!box && std::chrono::steady_clock::now() < end && waitfor(game, 0ms) < 0) {
        ::Window root, parent, *children = nullptr;
        unsigned n = 0;
        // Once the game has said it, the box is the newest window shown.
        XWindowAttributes a;
        if (text(dir + "/.stderr").find("entry waits") != std::string::npos &&
            XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n) && n > 0 &&
            XGetWindowAttributes(x, children[n - 1], &a) && a.map_state == IsViewable)
            box = children[n - 1];
        if (children)
            XFree(children);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(box, 0u) << "no message box; the game said: " << text(dir + "/.stderr");
    EXPECT_EQ(waitfor(game, 300ms), -1) << "it waits for the player";
    sendclose(x, box);
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(dir + "/.stderr").find("zindrako: 1 entry waits in "), std::string::npos);
}

TEST_F(Window, HasTheDesktopEntrysClassItsIconAndAReadableMinimumSize)
{
    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(x, w, &hint), 0);
    EXPECT_STREQ(hint.res_name, "zindrako");
    EXPECT_STREQ(hint.res_class, "zindrako");
    XFree(hint.res_name);
    XFree(hint.res_class);
    const std::string entry = text(std::string(QUORVEL_SOURCE_DIR) + "/packaging/zindrako.desktop");
    EXPECT_NE(entry.find("\nStartupWMClass=zindrako\n"), std::string::npos) << "the desktop entry names the class";

    // The icon: the desktop entry's 64-pixel icon, pixel for pixel.
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                                 &format, &items, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "no icon";
    const unsigned long* icon = reinterpret_cast<const unsigned long*>(data);
    ASSERT_EQ(items, 2 + 64 * 64ul);
    EXPECT_EQ(icon[0], 64ul);
    EXPECT_EQ(icon[1], 64ul);
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    const std::string png = std::string(QUORVEL_SOURCE_DIR) + "/packaging/icons/hicolor/64x64/apps/zindrako.png";
    ASSERT_TRUE(png_image_begin_read_from_file(&im, png.c_str()));
    im.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> want(PNG_IMAGE_SIZE(im));
    ASSERT_TRUE(png_image_finish_read(&im, nullptr, want.data(), 0, nullptr));
    int wrong = 0;
    for (int i = 0; i < 64 * 64; i++) {
        const uint8_t* p = &want[size_t(i) * 4];
        const unsigned long argb = unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
        // A clear pixel is clear whatever colour it carries.
        wrong += p[0] == 0 ? (icon[2 + i] >> 24) != 0 : (icon[2 + i] & 0xFFFFFFFFul) != argb;
    }
    EXPECT_EQ(wrong, 0);
    XFree(data);

    XSizeHints size{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(x, w, &size, &supplied), 0);
    EXPECT_TRUE(size.flags & PMinSize);
    EXPECT_EQ(size.min_width, 320);
    EXPECT_EQ(size.min_height, 240);
}

TEST_F(Window, FiftyClosesAllEndWithStatusZero)
{
    int failed = 0;
    std::string why;
    for (int round = 0; round < 50; round++) {
        const ::Window w = startgame();
        ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
        ASSERT_TRUE(presentedafter(0));
        sendclose(x, w);
        const int status = waitfor(game, 10000ms);

        if (status != 0) {
            failed++;
            why =
                "round " + std::to_string(round) + " status " + std::to_string(status) + ": " + text(dir + "/.stderr");
        }
        if (game > 0) {
            kill(game, SIGKILL);
            waitfor(game, 5000ms);
        }
    }
    EXPECT_EQ(failed, 0) << "the last: " << why;
}

// Context switches of every thread of a process: each time one of them woke.
long wakeups(pid_t pid)
{
    long n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        const std::string status = text(task.path().string() + "/status");
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            const size_t at = status.find(key);
            if (at != std::string::npos)
                n += std::strtol(status.c_str() + at + std::strlen(key), nullptr, 10);
        }
    }
    return n;
}

// No timer and no thread: waiting for a key, the program does not wake at
// all. (bench/measure.py measures this over 30 s; a wake-up a second or more
// shows in three.)
TEST_F(Window, WaitingForAKeyNeverWakes)
{
    const ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    ASSERT_TRUE(presentedafter(0));
    xdotool("windowfocus --sync " + std::to_string(w));
    struct place {
        const char* where;
        const char* keys;  // from the place before
    };
    const place places[] = {{"menu", ""}, {"viewer", "8"}, {"answer field", "Escape 1"}};
    for (const place& p : places) {
        SCOPED_TRACE(p.where);
        const int before = presents();
        if (*p.keys) {
            xdotool(std::string("key ") + p.keys);
            ASSERT_TRUE(presentedafter(before));
        }
        std::this_thread::sleep_for(300ms);  // the window system's answers to the picture
        const long from = wakeups(game);
        std::this_thread::sleep_for(3s);
        EXPECT_EQ(wakeups(game) - from, 0);
        int threads = 0;
        for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(game) + "/task"))
            threads += t.exists();
        EXPECT_EQ(threads, 1) << "no thread but the program's own";
    }
}

// The xdotool keys that type a replay script, with its waits as pauses.
std::string typed(const std::string& script)
{
    std::vector<step> steps;
    std::string bad;
    int line = 0;
    if (!parsescript(script, steps, bad, line))
        return "";
    std::string keys;
    for (const step& st : steps) {
        if (st.type == step_wait) {
            keys += " sleep " + std::to_string(st.value * pf_tickseconds);
            continue;
        }
        const int c = st.value;
        std::string k = c == 13    ? "Return"
                        : c == 27  ? "Escape"
                        : c == 32  ? "space"
                        : c == '-' ? "minus"
                        : c == '.' ? "period"
                                   : std::string(1, char(c));
        keys += " key " + k;
    }
    return keys;
}

TEST_F(Window, ARecordingReplaysToTheSameScreenAndScores)
{
    const ::Window w = startgame({"--record", "session.txt"});
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    ASSERT_TRUE(presentedafter(0));
    // The recording names the seed the game took: the test plays that game
    // right, with pauses, as a player would.
    const std::string head = text(dir + "/session.txt");
    unsigned seed = 0;
    char date[11] = {};
    ASSERT_EQ(std::sscanf(head.c_str(), "# zindrako replay --seed %u --date %10s", &seed, date), 2) << head;
    std::string script = rightgames(seed, 1, [](int, int p) { return 2 + p % 4; });
    script = script.substr(0, script.rfind("Esc"));  // the menu is left below
    xdotool("windowfocus --sync " + std::to_string(w));
    xdotool("key --delay 20" + typed(script) + " sleep 0.3 key F12 sleep 0.2 key Escape");
    ASSERT_EQ(waitfor(game, 60000ms), 0) << text(dir + "/.stderr");

    // The same session in the replay program, in a directory of its own.
    const std::string again = gamedir();
    const std::string recording = text(dir + "/session.txt");
    std::ofstream(again + "/session.txt") << recording;
    std::filesystem::create_directories(again + "/shots");
    const std::string cmd = "cd " + again + " && " + bindir + "/quorvel-replay --seed " + std::to_string(seed) +
                            " --date " + date + " --shots shots session.txt >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << recording;
    EXPECT_EQ(readfile(again + "/QUORVEL.HSC"), readfile(dir + "/QUORVEL.HSC")) << recording;
    int played = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/screenshots")) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(readfile(e.path().string()), readfile(again + "/shots/" + name)) << name << "\n" << recording;
        played++;
    }
    EXPECT_EQ(played, 1);
    // Every key typed is in the recording, after the ticks of the pause
    // before it: the game's clock counted the time that passed. The keys
    // come 20 ms apart, and xdotool takes its time: a tick or two more.
    std::vector<int> keys[2], waits[2];
    const std::string both[2] = {script, recording};
    for (int k = 0; k < 2; k++) {
        std::vector<step> steps;
        std::string bad;
        int line = 0;
        ASSERT_TRUE(parsescript(both[k], steps, bad, line)) << bad;
        int waited = 0;
        for (const step& st : steps)
            if (st.type == step_wait) {
                waited += st.value;
            } else if (st.type == step_key) {
                keys[k].push_back(st.value);
                waits[k].push_back(waited);
                waited = 0;
            }
    }
    keys[1].pop_back();  // the Esc that left the menu
    waits[1].pop_back();
    ASSERT_EQ(keys[1], keys[0]) << recording;
    for (size_t i = 1; i < keys[0].size(); i++) {
        SCOPED_TRACE(testing::Message() << "key " << i << "\n" << recording);
        EXPECT_GE(waits[1][i], waits[0][i] - 1);
        EXPECT_LE(waits[1][i], waits[0][i] + 3);
    }
    EXPECT_EQ(std::filesystem::exists(dir + "/QUORVEL.HSC"), true);
    std::filesystem::remove_all(again);
}

// A recording's first line is the command that plays the session again:
// zindrako replay with every option that shaped it. Run as written, in a
// copy of the folder as it was, it draws the screens the session drew (a
// header without --drill or --lesson would open the menu instead).
TEST_F(Window, ADrillAndALessonReplayFromTheRecordingsHeader)
{
    struct session {
        std::vector<std::string> args;
        const char* keys;   // typed by xdotool, F12 before the last
        const char* wants;  // what the header must hold
    };
    writefile(dir + "/sums.txt", std::string("count 2\norder fixed\n+ 2-2 3-3\n"));
    const session sessions[] = {
        {{"--drill"}, "", " --drill "},
        {{"--lesson", "sums.txt"}, "5 Return 6 Return ", " --drill --lesson "},
        {{"--drill", "--time", "x3"}, "", " --drill --time x3 "},
    };
    const std::string before = gamedir();  // the fonts alone, as dir is
    for (const session& s : sessions) {
        SCOPED_TRACE(s.args.back());
        std::filesystem::remove_all(dir + "/screenshots");
        std::vector<std::string> args = s.args;
        args.insert(args.end(), {"--record", "session.txt"});
        const ::Window w = startgame(args);
        ASSERT_NE(w, 0u) << text(dir + "/.stderr");
        ASSERT_TRUE(presentedafter(0));
        xdotool("windowfocus --sync " + std::to_string(w));
        xdotool(std::string("key --delay 40 ") + s.keys + "sleep 0.3 key F12 sleep 0.2 key Return");
        ASSERT_EQ(waitfor(game, 30000ms), 0) << text(dir + "/.stderr");
        const std::string recording = text(dir + "/session.txt");
        const std::string head = recording.substr(0, recording.find('\n'));
        ASSERT_EQ(head.rfind("# zindrako replay --seed ", 0), 0u) << head;
        EXPECT_NE(head.find(s.wants), std::string::npos) << head;
        const std::string named = " " + dir + "/session.txt";
        EXPECT_EQ(head.substr(head.size() - std::min(head.size(), named.size())), named) << head;

        // The header's command, run in a copy of the folder as it was.
        const std::string again = gamedir();
        std::filesystem::remove_all(again);
        std::filesystem::copy(before, again);
        const std::string cmd =
            "cd " + again + " && " + bindir + "/zindrako" + head.substr(10) + " --data " + again + " >/dev/null 2>&1";
        ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << cmd;
        int shots = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/screenshots")) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(readfile(e.path().string()), readfile(again + "/" + name)) << name << "\n" << recording;
            shots++;
        }
        EXPECT_EQ(shots, 1);
        std::filesystem::remove_all(again);
    }
    std::filesystem::remove_all(before);
}

TEST_F(Window, AClosedWindowIsRecordedAsClose)
{
    const ::Window w = startgame({"--record", "closed.txt"});
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowfocus --sync " + std::to_string(w));
    int before = presents();
    xdotool("key 8");  // the viewer
    ASSERT_TRUE(presentedafter(before));
    before = presents();
    xdotool("key Down");
    ASSERT_TRUE(presentedafter(before));
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    const std::string recording = text(dir + "/closed.txt");
    std::vector<step> steps;
    std::string bad;
    int line = 0;
    ASSERT_TRUE(parsescript(recording, steps, bad, line)) << recording;
    std::vector<int> keys;
    for (const step& st : steps)
        if (st.type == step_key)
            keys.push_back(st.value);
    EXPECT_EQ(keys, (std::vector<int>{'8', 256 + 80})) << recording;
    ASSERT_GE(recording.size(), 6u);
    EXPECT_EQ(recording.substr(recording.size() - 6), "Close\n") << recording;
    // The replay ends where the window was closed, as the game did.
    unsigned seed = 0;
    char date[11] = {};
    ASSERT_EQ(std::sscanf(recording.c_str(), "# zindrako replay --seed %u --date %10s", &seed, date), 2);
    const std::string cmd = "cd " + dir + " && " + bindir + "/quorvel-replay --seed " + std::to_string(seed) +
                            " --date " + date + " closed.txt >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
}

TEST_F(Window, AStartUpFailureIsShownInAMessageBoxToo)
{
    std::filesystem::remove(dir + "/QUORFONT.BMP");
    game = spawn({bindir + "/quorvel"}, dir,
                 environment({"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "XDG_CONFIG_HOME=" + dir + "/config"}));
    ASSERT_GT(game, 0);
    // The box is the only window on the display: its name is in UTF-8,
    // which xdotool does not search.
    ::Window box = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!box && std::chrono::steady_clock::now() < end && waitfor(game, 0ms) < 0) {
        ::Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n) && n > 0)
            box = children[n - 1];
        if (children)
            XFree(children);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(box, 0u) << "no message box";
    EXPECT_EQ(waitfor(game, 300ms), -1) << "it waits for the player";
    sendclose(x, box);
    EXPECT_EQ(waitfor(game, 10000ms), 1);
    EXPECT_EQ(text(dir + "/.stdout"), "Font is depenetrated. Egglamer!!\n");
}

// Waits for a present at the size given ("800x600").
bool presentedat(const std::string& dir, const std::string& size)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (text(dir + "/.stderr").find(" present " + size) == std::string::npos)
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    return true;
}

TEST_F(Window, RemembersItsSizeAndFullscreen)
{
    const std::string conf = dir + "/config/zindrako/zindrako.conf";
    ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowsize " + std::to_string(w) + " 800 600");
    ASSERT_TRUE(presentedat(dir, "800x600"));
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(conf).find("\nwindow = 800x600\n"), std::string::npos) << text(conf);

    w = startgame();
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(x, w, &a), 0);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    xdotool("windowfocus --sync " + std::to_string(w));
    xdotool("key F11");
    ASSERT_TRUE(presentedat(dir, "1280x1024"));
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(conf).find("\nfullscreen = yes\n"), std::string::npos) << text(conf);

    // Fullscreen again; --window counts for one run and is not written.
    w = startgame();
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(presentedat(dir, "1280x1024"));
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    w = startgame({"--window"});
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(presentedat(dir, "800x600"));
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(conf).find("\nfullscreen = yes\n"), std::string::npos) << text(conf);
}

TEST_F(Window, FullscreenAndBackSavesTheWindowsOwnSize)
{
    // No window manager here: the size events of the fullscreen picture come
    // in after the window has left fullscreen again.
    const std::string conf = dir + "/config/zindrako/zindrako.conf";
    ::Window w = startgame();
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowsize " + std::to_string(w) + " 800 600");
    ASSERT_TRUE(presentedat(dir, "800x600"));
    xdotool("windowfocus --sync " + std::to_string(w));
    xdotool("key F11");
    ASSERT_TRUE(presentedat(dir, "1280x1024"));
    const int before = presents();
    xdotool("key F11");
    // The window shows its own size again.
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string last;
    while (std::chrono::steady_clock::now() < end) {
        const std::string t = text(dir + "/.stderr");
        last = t.substr(t.rfind(" present ") + 9, 7);
        if (presents() > before && last == "800x600")
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(last, "800x600");
    ASSERT_TRUE(sendclose(x, w));
    ASSERT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(conf).find("\nwindow = 800x600\n"), std::string::npos) << text(conf);
    EXPECT_NE(text(conf).find("\nfullscreen = no\n"), std::string::npos) << text(conf);
}

// A stand-in for speech-dispatcher on a socket of its own: it answers the
// few commands of its protocol that the game's speech sends and keeps each
// text it is asked to say.
class fakespeech {
  public:
    explicit fakespeech(const std::string& path)
    {
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0)
            return;
        serving = std::thread([this] { serve(); });
    }
    ~fakespeech()
    {
        shutdown(listener, SHUT_RDWR);
        close(listener);
        if (serving.joinable())
            serving.join();
    }
    // The texts said so far, once there are at least n (within 10 s).
    std::vector<std::string> said(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (texts.size() >= n || std::chrono::steady_clock::now() > end)
                    return texts;
            }
            std::this_thread::sleep_for(20ms);
        }
    }

  private:
    void serve()
    {
        const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        std::string in, text;
        bool speaking = false;
        char buf[4096];
        ssize_t n;
        auto answer = [c](const char* reply) { return write(c, reply, std::strlen(reply)) > 0; };
        while ((n = read(c, buf, sizeof buf)) > 0) {
            in.append(buf, size_t(n));
            for (size_t end; (end = in.find("\r\n")) != std::string::npos;) {
                const std::string line = in.substr(0, end);
                in.erase(0, end + 2);
                if (speaking && line == ".") {
                    speaking = false;
                    std::lock_guard<std::mutex> hold(lock);
                    texts.push_back(text);
                    answer("225-1\r\n225 OK MESSAGE QUEUED\r\n");
                } else if (speaking) {
                    if (!text.empty())
                        text += '\n';
                    text += line.substr(line.rfind("..", 0) == 0 ? 1 : 0);  // a leading dot is doubled
                } else if (line == "SPEAK" || line == "speak") {
                    speaking = true;
                    text.clear();
                    answer("230 OK RECEIVING DATA\r\n");
                } else if (line.rfind("CANCEL", 0) == 0) {
                    answer("210 OK CANCELED\r\n");
                } else {
                    answer("208 OK\r\n");
                }
            }
        }
        close(c);
    }
    int listener = -1;
    std::thread serving;
    std::mutex lock;
    std::vector<std::string> texts;
};

// --speak says each screen's texts, gathered at each key wait, the result
// of each answer first; the game plays on silent, with one line saying
// why, where speech-dispatcher cannot be reached.
TEST_F(Window, SpeakSaysEachScreenThroughSpeechDispatcher)
{
    if (!exists("/usr/lib/x86_64-linux-gnu/libspeechd.so.2") && !exists("/usr/lib/libspeechd.so.2"))
        GTEST_SKIP() << "needs libspeechd2";
    fakespeech speech(dir + "/speech.sock");
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir + "/speech.sock").c_str(), 1);
    const ::Window w = startgame({"--speak"});
    unsetenv("SPEECHD_ADDRESS");
    ASSERT_NE(w, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    std::vector<std::string> said = speech.said(1);
    ASSERT_EQ(said.size(), 1u) << text(dir + "/.stderr");
    EXPECT_EQ(said[0], "ZINDRAKO.\n1. Start easy game, 16 problems.\n2. Start a bit hard game, 16 problems.\n"
                       "3. Start very hard game, 16 problems.\n"
                       "4. Start normal game, unlimited (3 wrong and you're out).\n"
                       "5. Start equations game, unlimited.\n6. Start hexadecimal game, 16 problems.\n"
                       "8. View high scores.\n9. Exit game.\n0. Quick instructions.\n"
                       "A. Hexadecimal multiplication table");
    xdotool("windowfocus " + std::to_string(w));
    xdotool("key 1");
    said = speech.said(2);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("Problem 1, easy level:.\n", 0), 0u) << said[1];
    EXPECT_NE(said[1].find("\nScore: 0      Wrong answers: 0   Difficulty: 0.\n=", 0), std::string::npos) << said[1];
    xdotool("key Return");  // an empty answer is wrong
    said = speech.said(3);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[2].rfind("wrong, the answer is ", 0), 0u) << said[2];
    EXPECT_NE(said[2].find(".\nProblem 2, easy level:.\n"), std::string::npos) << said[2];
    ASSERT_TRUE(sendclose(x, w));
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_EQ(text(dir + "/.stdout"), "");

    // Nobody to speak to.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir + "/nobody.sock").c_str(), 1);
    const ::Window silent = startgame({"--speak"});
    unsetenv("SPEECHD_ADDRESS");
    ASSERT_NE(silent, 0u) << "no window; the game said: " << text(dir + "/.stdout") << text(dir + "/.stderr");
    xdotool("windowfocus " + std::to_string(silent));
    xdotool("key 9");
    EXPECT_EQ(waitfor(game, 10000ms), 0);
    EXPECT_NE(text(dir + "/.stderr").find("quorvel: speech-dispatcher cannot be reached; playing without speech\n"),
              std::string::npos)
        << text(dir + "/.stderr");
}

TEST(NoDisplay, SaysWhyInOneLineAndEndsWithStatusOne)
{
    // Asked for X11 by name, and left to SDL's own choice, which must not
    // settle for a window nobody sees.
    const std::vector<std::string> cases[] = {
        {"DISPLAY=", "SDL_VIDEODRIVER=x11"},
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
    };
    for (const std::vector<std::string>& env : cases) {
        SCOPED_TRACE(env.back());
        const std::string dir = gamedir();
        pid_t game = spawn({bindir + "/quorvel"}, dir, environment(env));
        ASSERT_GT(game, 0);
        const int status = waitfor(game, 10000ms);
        if (status < 0 && game > 0) {
            kill(game, SIGKILL);
            waitfor(game, 5000ms);
        }
        EXPECT_EQ(status, 1);
        const std::string out = text(dir + "/.stdout");
        const std::string prefix = "Cannot open a window: ";
        EXPECT_EQ(out.compare(0, prefix.size(), prefix), 0) << out;
        EXPECT_GT(out.size(), prefix.size() + 1) << "the cause is named";
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        EXPECT_EQ(text(dir + "/.stderr"), "") << "and nothing else";
        std::filesystem::remove_all(dir);
    }
}
}  // namespace

// SIGTERM at random moments from the start: every copy ends soon after it,
// whatever it was doing (starting, opening its window, waiting for a key),
// with status 0 once it can catch the signal. QUORVEL_SIGNALS in the
// environment sets how many; a modest few by default.
namespace {
class WindowSignals : public Window {};
}  // namespace

TEST_F(WindowSignals, aSigtermAtAnyMomentEndsTheGameSoonAfter)
{
    const char* v = std::getenv("QUORVEL_SIGNALS");
    const int runs = v && std::atoi(v) > 0 ? std::atoi(v) : 40;
    std::mt19937 rng(2112);
    std::uniform_int_distribution<int> when(0, 250);
    for (int n = 0; n < runs; n++) {
        const int ms = when(rng);
        SCOPED_TRACE("run " + std::to_string(n) + ", SIGTERM " + std::to_string(ms) + " ms after the start");
        game = spawn({bindir + "/quorvel"}, dir,
                     environment({"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "XDG_CONFIG_HOME=" + dir + "/config"}));
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        kill(game, SIGTERM);
        const auto sent = std::chrono::steady_clock::now();
        const int status = waitfor(game, 5000ms);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        // Killed outright only in its first instants, before it can catch
        // anything; never status 1, never left running. The bound leaves
        // room for a start-up on a loaded machine: a signal the wait
        // missed would leave the game running until the next X event.
        EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
        ASSERT_LT(took, 3000ms) << "still running";
    }
}
