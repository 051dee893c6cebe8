// The window backend's window and its events: mode 19 is an SDL window
// showing the 320x200 screen at 4:3, and the key wait is a sleep until the
// window system has an event for us.
//
// The screen is drawn only when the program waits for a key and when the
// window system asks for it (exposed, resized, restored), so a program
// waiting at a menu sleeps and costs nothing. The window's keys (Alt+Enter
// and F11 fullscreen, F12 a screenshot) are taken here and never reach the
// game.
#include "platform/common/internal.h"
#include "platform/common/shot.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

#include <SDL_syswm.h>
#include <png.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

sdl_settings sdl_current;
std::string sdl_settingsfile;
uint8_t sdl_screen[64000];

namespace {
const unsigned char iconpng[] = {
#include "icon.inc"
};

SDL_Window* window = nullptr;
Display* xdisplay = nullptr;  // the X server's connection, where the key wait sleeps
unsigned unsaved = 0;         // settings changed and not yet written (sdl_save* bits)

// Bytes taken from events but not yet handed to the game.
uint8_t pending[64];
unsigned head = 0, count = 0;
bool second = false;  // the next byte is the scan code of an extended key

// Puts the bytes of one key, all of them or, when the queue is full, none.
void putkey(const uint8_t* b, int n)
{
    if (count + unsigned(n) > sizeof pending)
        return;
    for (int i = 0; i < n; i++)
        pending[(head + count++) % sizeof pending] = b[i];
}

void put(uint8_t b) { putkey(&b, 1); }

uint8_t take()
{
    uint8_t b = pending[head];
    head = (head + 1) % sizeof pending;
    count--;
    return b;
}

// Standard error while SDL looks for a display: the video drivers that find
// none say so in their own words ("XDG_RUNTIME_DIR is invalid or not set"),
// which the player is not to see beside our own line. What they said is
// given back when a display is found after all.
struct hushed {
    int saved = -1;
    FILE* kept = nullptr;
};

hushed hush()
{
    hushed h;
    std::fflush(stderr);
    h.kept = std::tmpfile();
    if (h.kept) {
        h.saved = dup(2);
        if (h.saved < 0 || dup2(fileno(h.kept), 2) < 0) {
            std::fclose(h.kept);
            h.kept = nullptr;
        }
    }
    return h;
}

void unhush(hushed& h, bool giveback)
{
    if (!h.kept)
        return;
    std::fflush(stderr);
    dup2(h.saved, 2);
    close(h.saved);
    if (giveback) {
        std::rewind(h.kept);
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, h.kept)) > 0)
            std::fwrite(buf, 1, n, stderr);
    }
    std::fclose(h.kept);
    h.kept = nullptr;
}

// A failure before the game runs, started from a desktop menu, would go
// unseen on standard output: it is shown in a message box as well.
void showfailure(int status, const char* written)
{
    if (status == 0 || !*written || isatty(1) || window)
        return;
    std::string text = written;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    hushed h = hush();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZINDRAKO", text.c_str(), nullptr);
    unhush(h, false);
}

void seticon()
{
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&im, iconpng, sizeof iconpng))
        return;
    im.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(im));
    if (!png_image_finish_read(&im, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&im);
        return;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), int(im.width), int(im.height), 32, int(im.width) * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (s) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
}

void save()
{
    if (unsaved && sdl_savesettings(sdl_settingsfile, sdl_current, unsaved) != 0 && !sdl_settingsfile.empty())
        std::fprintf(stderr, "zindrako: cannot save the settings in %s\n", sdl_settingsfile.c_str());
    unsaved = 0;
}

bool fullscreen() { return SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN; }

void togglefullscreen()
{
    const bool full = fullscreen();
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl_current.fullscreen = !full;
    unsaved |= sdl_savefullscreen;
    sdl_present();
}

void sizechanged()
{
    if (fullscreen())
        return;
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    if (w >= 320 && h >= 240 && (w != sdl_current.width || h != sdl_current.height)) {
        sdl_current.width = w;
        sdl_current.height = h;
        unsaved |= sdl_savewindow;
    }
}

// F12: the screen as an 8-bit palette PNG in screenshots/, named by the
// date and time.
void screenshot()
{
    mkdir("screenshots", 0777);
    std::time_t now = std::time(nullptr);
    std::tm t;
    localtime_r(&now, &t);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "zindrako-%Y-%m-%d-%H%M%S", &t);
    for (int k = 1; k < 100; k++) {
        const std::string name = k == 1 ? stamp : std::string(stamp) + "-" + std::to_string(k);
        const std::string path = "screenshots/" + name + ".png";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0)
            close(fd);
        if (fd < 0 || writeshot(path.c_str(), sdl_screen) != 0) {
            std::fprintf(stderr, "zindrako: cannot write the screenshot %s\n", path.c_str());
            if (fd >= 0)
                unlink(path.c_str());
            return;
        }
        std::fprintf(stderr, "zindrako: screenshot %s\n", path.c_str());
        sdl_recordshot(name);
        return;
    }
}

// The window closed, or SIGINT or SIGTERM: the program ends at the key wait,
// after the name being typed is saved (pf_holdquit).
void closed()
{
    static bool recorded = false;
    sdl_catchup();
    if (!recorded)
        sdl_recordclose();
    recorded = true;
    pf_askquit();
}

void handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: closed(); break;  // also SIGINT and SIGTERM, which SDL turns into it
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: sizechanged(); [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: sdl_present(); break;
        default: break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET: sdl_presentreset(); break;
    case SDL_RENDER_TARGETS_RESET: sdl_present(); break;
    case SDL_KEYDOWN: {
        sdl_trace("key");
        const SDL_Scancode key = e.key.keysym.scancode;
        const uint16_t mod = e.key.keysym.mod;
        if (sdl_fullscreenkey(key, mod)) {
            if (!e.key.repeat)  // holding the keys does not flicker
                togglefullscreen();
            break;
        }
        if (key == SDL_SCANCODE_F12) {
            if (!e.key.repeat)
                screenshot();
            break;
        }
        uint8_t bytes[2];
        putkey(bytes, sdl_keybytes(key, mod, bytes));
        break;
    }
    case SDL_TEXTINPUT:
        sdl_trace("key");
        sdl_textbytes(e.text.text, put);
        break;
    default: break;
    }
}

// The next event. Under X11 the wait is a poll of the X server's connection
// with SDL pumping the events itself: inside SDL_WaitEvent every event that
// comes in makes SDL send the window a wake-up message (XSendEvent) over a
// second connection of its own, also the event of the window's closing;
// the server may take that message only after the window is destroyed over
// the first connection, and the BadWindow error that answers it is reported
// when SDL closes that connection, by Xlib's default error handler, which
// ends the process with status 1. Waiting here, SDL never sends one.
bool nextevent(SDL_Event& e)
{
    if (!xdisplay)
        return SDL_WaitEvent(&e) != 0;
    while (!SDL_PollEvent(&e)) {
        // Events Xlib has read from the connection already (while waiting
        // for a reply to one of SDL's requests) would not wake the poll.
        if (XPending(xdisplay) > 0)
            continue;
        pollfd p{ConnectionNumber(xdisplay), POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

void closewindow()
{
    save();
    sdl_presentclose();
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    xdisplay = nullptr;
    head = count = 0;
    second = false;
    SDL_Quit();
}

const char* openwindow()
{
    static std::string why;
    // The window system's own framebuffer, drawn by the CPU: the picture
    // changes only between keys, and scaling 320x200 takes the CPU a
    // fraction of a millisecond, while the accelerated path brings a GL
    // driver (a hundred megabytes, dozens of threads on a machine without a
    // GPU). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment take precedence over these.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window's class, which ties it to the desktop entry and its icon.
    setenv("SDL_VIDEO_X11_WMCLASS", "zindrako", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "zindrako", 0);
    hushed h = hush();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        unhush(h, false);
        why = std::string("Cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return why.c_str();
    }
    // SDL turns SIGINT and SIGTERM into its quit event, which wakes the key
    // wait; a hangup is passed on to it as SIGTERM.
    struct sigaction hup;
    if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_DFL) {
        hup.sa_handler = [](int) { kill(getpid(), SIGTERM); };
        sigemptyset(&hup.sa_mask);
        hup.sa_flags = 0;
        sigaction(SIGHUP, &hup, nullptr);
    }
    // With no display SDL 2.26 falls back to its offscreen driver: a window
    // nobody sees, waiting for keys nobody can press. Those drivers serve
    // only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
        unhush(h, false);
        why = "Cannot open a window: no display found";
        SDL_Quit();
        return why.c_str();
    }
    unhush(h, true);
    sdl_tracewatch();
    int w = sdl_current.width < 320 ? 320 : sdl_current.width, ht = sdl_current.height < 240 ? 240 : sdl_current.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 320 && usable.h >= 240) {
        w = w > usable.w ? usable.w : w;
        ht = ht > usable.h ? usable.h : ht;
    }
    window = SDL_CreateWindow("ZINDRAKO", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, ht,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        why = std::string("Cannot open a window: ") + SDL_GetError();
        closewindow();
        return why.c_str();
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    seticon();
    // Made at its size first, so that leaving fullscreen gives that size.
    if (sdl_current.fullscreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (const char* failed = sdl_presentopen(window)) {
        why = failed;
        closewindow();
        return why.c_str();
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        xdisplay = info.info.x11.display;
    SDL_StartTextInput();
    return nullptr;
}
}  // namespace

// In the sanitizer build: the D-Bus library SDL uses for input methods keeps
// a buffer to the end of the process, which is its own affair.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

void pf_init(int argc, char** argv)
{
    sdl_traceinit();
    pf_nofilesizesignal();
    sdl_commandline o;
    sdl_options(argc, argv, o);
    sdl_settingsfile = sdl_settingspath();
    sdl_readsettings(sdl_settingsfile, sdl_current);
    if (o.fullscreen >= 0)
        sdl_current.fullscreen = o.fullscreen == 1;
    if (o.scaling >= 0)
        sdl_current.scaling = o.scaling;
    pf_setexithook(showfailure);
    if (o.data && chdir(o.data) != 0) {
        pf_writeln((std::string("Cannot use the data directory ") + o.data + ": " + std::strerror(errno)).c_str());
        pf_exit(1);
    }
    if (o.record)
        if (const char* why = sdl_recordopen(o.record)) {
            pf_writeln(why);
            pf_exit(1);
        }
}

SDL_Window* sdl_window() { return window; }

const char* pf_setmode(uint8_t mode)
{
    if (mode == 19) {
        std::memset(sdl_screen, 0, sizeof sdl_screen);
        return window ? nullptr : openwindow();
    }
    if (window)
        closewindow();
    return nullptr;
}

uint8_t* pf_screen() { return sdl_screen; }

uint8_t pf_readkey()
{
    if (!window) {
        // There is no keyboard without a window.
        pf_quit(1);
    }
    if (second) {
        // The scan code of the extended key whose 0 came last: the same key.
        second = false;
        return take();
    }
    sdl_present();
    while (count == 0) {
        if (pf_quitkey())
            return 13;  // the name being typed ends, so that it is saved
        SDL_Event e;
        const bool got = unsaved && SDL_PollEvent(&e);
        if (unsaved && !got) {
            save();  // written once the changes have settled
            continue;
        }
        if (!got && !nextevent(e))
            pf_quit(1);
        handle(e);
    }
    sdl_catchup();
    const uint8_t b = take();
    second = b == 0 && count > 0;
    sdl_recordkey(second ? 256 + pending[head] : b);
    return b;
}
