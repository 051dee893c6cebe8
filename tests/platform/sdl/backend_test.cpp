// The window backend under SDL's offscreen video driver: key events are
// pushed into SDL's queue and read back through pf_readkey, the picture is
// read back from the window surface (or the renderer, where one draws), and
// the tick thread is counted.
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/scale.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"
#include "quorvel/game/game.h"
#include "quorvel/game/state.h"
#include "quorvel/shell/shell.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The last key of every case: a character no case expects, so reading up to
// it shows everything the case's events gave, and that they gave nothing
// more.
const char* const sentinel = "`";

// A dropped sentinel would leave pf_readkey waiting for ever; this ends the
// run instead.
Uint32 watchdog(Uint32, void*)
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
}

void hung(int status)
{
    std::fprintf(stderr, "pf_readkey waited for ever (quit %d)\n", status);
    std::_Exit(90);
}

class Backend : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The backend's own drawing into the window surface, on every
        // system (Windows' hints draw through SDL's renderer otherwise).
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        sdl_current = pf_settings{};
        ASSERT_EQ(pf_setmode(19), nullptr);
        ASSERT_NE(sdl_window(), nullptr);
        pf_setquit(hung);
        timer = SDL_AddTimer(20000, watchdog, nullptr);
    }
    void TearDown() override
    {
        SDL_RemoveTimer(timer);
        pf_setquit(nullptr);
        pf_setmode(3);
    }
    // Opens the window again with SDL's software renderer, asked for by
    // name, drawing it.
    void reopenwithrenderer()
    {
        SDL_RemoveTimer(timer);
        pf_setmode(3);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        const char* why = pf_setmode(19);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_EQ(why, nullptr);
        timer = SDL_AddTimer(20000, watchdog, nullptr);
        ASSERT_NE(sdl_renderer(), nullptr) << "a render driver named in the environment is used";
    }
    SDL_TimerID timer = 0;
};

void pushkey(SDL_Scancode key, uint16_t mod, uint8_t repeat = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl_window());
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushtext(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(sdl_window());
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Everything pf_readkey gives before the sentinel.
std::vector<int> readtosentinel()
{
    pushtext(sentinel);
    std::vector<int> got;
    for (;;) {
        const uint8_t b = pf_readkey();
        if (b == uint8_t(sentinel[0]))
            return got;
        got.push_back(b);
    }
}

// One event of a case: a key-down when text is null, else a text input.
struct event {
    SDL_Scancode key;
    uint16_t mod;
    const char* text;
};

event key(SDL_Scancode k, uint16_t mod = KMOD_NONE) { return {k, mod, nullptr}; }

event text(const char* t) { return {SDL_SCANCODE_UNKNOWN, 0, t}; }

struct keycase {
    const char* what;
    std::vector<event> events;
    std::vector<int> bytes;
};

TEST_F(Backend, KeysGiveCharactersAndScanCodes)
{
    const keycase cases[] = {
        // Characters come from text input, in code page 437.
        {"letters", {text("a"), text("Z")}, {'a', 'Z'}},
        {"digits and signs", {text("7"), text("+"), text(" ")}, {'7', '+', ' '}},
        {"the key-down of a character key gives nothing",
         {key(SDL_SCANCODE_A), text("a"), key(SDL_SCANCODE_1, KMOD_LSHIFT), text("!")},
         {'a', '!'}},
        {"e acute", {text("\xC3\xA9")}, {130}},
        {"superscript two", {text("\xC2\xB2")}, {253}},
        {"full block", {text("\xE2\x96\x88")}, {219}},
        {"no-break space", {text("\xC2\xA0")}, {255}},
        {"a character the code page lacks is dropped", {text("\xE2\x82\xAC")}, {}},
        {"a letter the code page lacks is its nearest letters",
         {text("\xC3\x98\xC3\xB8\xC5\x92\xC5\x82")},
         {'O', 'o', 'O', 'E', 'l'}},
        {"a text of several characters, in order",
         {text("a\xC3\xA9\xE2\x82\xAC"
               "b\xC3\x9F")},
         {'a', 130, 'b', 225}},
        {"malformed bytes are skipped",
         {text("\xFF"
               "a\xC0\xA1"
               "b\xED\xA0\x80"
               "c\xE2\x96")},
         {'a', 'b', 'c'}},
        {"glyphs of control codes are not control keys", {text("\xE2\x98\xBA\xE2\x8C\x82")}, {}},
        // Control characters come from the key-down.
        {"Enter", {key(SDL_SCANCODE_RETURN)}, {13}},
        {"keypad Enter", {key(SDL_SCANCODE_KP_ENTER, KMOD_NUM)}, {13}},
        {"Backspace", {key(SDL_SCANCODE_BACKSPACE)}, {8}},
        {"Esc", {key(SDL_SCANCODE_ESCAPE)}, {27}},
        {"Tab", {key(SDL_SCANCODE_TAB)}, {9}},
        // Keys without a character: 0, then the scan code.
        {"arrows",
         {key(SDL_SCANCODE_UP), key(SDL_SCANCODE_DOWN), key(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_RIGHT)},
         {0, 72, 0, 80, 0, 75, 0, 77}},
        {"Home End PgUp PgDn",
         {key(SDL_SCANCODE_HOME), key(SDL_SCANCODE_END), key(SDL_SCANCODE_PAGEUP), key(SDL_SCANCODE_PAGEDOWN)},
         {0, 71, 0, 79, 0, 73, 0, 81}},
        {"Ins Del", {key(SDL_SCANCODE_INSERT), key(SDL_SCANCODE_DELETE)}, {0, 82, 0, 83}},
        {"F1 F10", {key(SDL_SCANCODE_F1), key(SDL_SCANCODE_F10)}, {0, 59, 0, 68}},
        {"Shift and Num Lock leave the cursor keys alone",
         {key(SDL_SCANCODE_UP, KMOD_LSHIFT), key(SDL_SCANCODE_DELETE, KMOD_NUM)},
         {0, 72, 0, 83}},
        // The keypad with Num Lock off is a second set of cursor keys.
        {"keypad arrows",
         {key(SDL_SCANCODE_KP_8), key(SDL_SCANCODE_KP_2), key(SDL_SCANCODE_KP_4), key(SDL_SCANCODE_KP_6)},
         {0, 72, 0, 80, 0, 75, 0, 77}},
        {"keypad Home End PgUp PgDn",
         {key(SDL_SCANCODE_KP_7), key(SDL_SCANCODE_KP_1), key(SDL_SCANCODE_KP_9), key(SDL_SCANCODE_KP_3)},
         {0, 71, 0, 79, 0, 73, 0, 81}},
        {"keypad Ins Del 5",
         {key(SDL_SCANCODE_KP_0), key(SDL_SCANCODE_KP_PERIOD), key(SDL_SCANCODE_KP_5, KMOD_LSHIFT)},
         {0, 82, 0, 83, 0, 76}},
        // With Num Lock on only the text counts.
        {"keypad digit with Num Lock", {key(SDL_SCANCODE_KP_8, KMOD_NUM), text("8")}, {'8'}},
        {"keypad point with Num Lock", {key(SDL_SCANCODE_KP_PERIOD, KMOD_NUM), text(",")}, {','}},
        {"keypad 5 with Num Lock", {key(SDL_SCANCODE_KP_5, KMOD_NUM | KMOD_LSHIFT), text("5")}, {'5'}},
        // Keys with Ctrl that give no text are not the game's.
        {"Ctrl+letter", {key(SDL_SCANCODE_C, KMOD_LCTRL)}, {}},
        {"modifier keys alone", {key(SDL_SCANCODE_LSHIFT), key(SDL_SCANCODE_RALT), key(SDL_SCANCODE_NUMLOCKCLEAR)}, {}},
    };
    for (const keycase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const event& e : c.events) {
            if (e.text)
                pushtext(e.text);
            else if (e.key != SDL_SCANCODE_UNKNOWN)
                pushkey(e.key, e.mod);
        }
        EXPECT_EQ(readtosentinel(), c.bytes);
    }
}

TEST_F(Backend, HeldKeysRepeatAndKeyUpsGiveNothing)
{
    pushkey(SDL_SCANCODE_DOWN, KMOD_NONE);
    pushkey(SDL_SCANCODE_DOWN, KMOD_NONE, 1);
    pushkey(SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1);
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.windowID = SDL_GetWindowID(sdl_window());
    up.key.keysym.scancode = SDL_SCANCODE_DOWN;
    SDL_PushEvent(&up);
    EXPECT_EQ(readtosentinel(), (std::vector<int>{0, 80, 0, 80, 8}));
}

TEST_F(Backend, FullscreenHotkeysToggleAndNeverReachTheGame)
{
    struct hotkey {
        const char* what;
        SDL_Scancode key;
        uint16_t mod;
    };
    const hotkey keys[] = {
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT},
        {"AltGr+Enter", SDL_SCANCODE_RETURN, KMOD_RALT},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_NUM},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE},
    };
    const Uint32 desktop = SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (const hotkey& k : keys) {
        SCOPED_TRACE(k.what);
        pushkey(k.key, k.mod);
        EXPECT_EQ(readtosentinel(), std::vector<int>{});
        EXPECT_EQ(SDL_GetWindowFlags(sdl_window()) & desktop, desktop);
        // Held down, the keys leave the window as it is.
        pushkey(k.key, k.mod, 1);
        EXPECT_EQ(readtosentinel(), std::vector<int>{});
        EXPECT_EQ(SDL_GetWindowFlags(sdl_window()) & desktop, desktop);
        pushkey(k.key, k.mod);
        EXPECT_EQ(readtosentinel(), std::vector<int>{});
        EXPECT_EQ(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN, 0u);
    }
}

void quitprocedure(int status)
{
    pf_setmode(3);
    std::fprintf(stderr, "quit procedure: status %d, window %s\n", status, sdl_window() ? "open" : "closed");
    pf_exit(status);
}

TEST_F(Backend, ClosingTheWindowEndsThroughTheQuitProcedure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            pf_setquit(quitprocedure);
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            pf_readkey();
            std::fprintf(stderr, "pf_readkey returned\n");
            std::_Exit(91);
        },
        testing::ExitedWithCode(0), "quit procedure: status 0, window closed");
    EXPECT_EXIT(
        {
            pf_setquit(quitprocedure);
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(sdl_window());
            SDL_PushEvent(&e);
            pf_readkey();
            std::fprintf(stderr, "pf_readkey returned\n");
            std::_Exit(91);
        },
        testing::ExitedWithCode(0), "quit procedure: status 0, window closed");
}

TEST_F(Backend, ModesClearTheScreenAndCloseHarmlessly)
{
    std::memset(pf_screen(), 77, 64000);
    EXPECT_EQ(pf_setmode(3), nullptr);
    EXPECT_EQ(sdl_window(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(pf_setmode(3), nullptr);
    EXPECT_EQ(pf_setmode(19), nullptr);
    EXPECT_EQ(pf_setmode(19), nullptr);  // already open: cleared again
    ASSERT_NE(sdl_window(), nullptr);
    int w, h;
    SDL_GetWindowSize(sdl_window(), &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    const char* title = SDL_GetWindowTitle(sdl_window());
    EXPECT_STREQ(title, "ZINDRAKO");
    std::vector<uint8_t> zero(64000, 0);
    EXPECT_EQ(std::memcmp(pf_screen(), zero.data(), 64000), 0);
}

uint32_t vgacolour(uint8_t index)
{
    uint32_t c = 0;
    for (int k = 0; k < 3; k++)
        c = c << 8 | pf_dac8(pf_vgapal[index][k]);
    return c;
}

// The picture last presented, as ARGB8888, and its size: from the renderer
// when one draws, else from the window surface the backend draws into.
std::vector<uint32_t> presented(int& w, int& h)
{
    w = h = 0;
    std::vector<uint32_t> px;
    if (sdl_renderer()) {
        if (SDL_GetRendererOutputSize(sdl_renderer(), &w, &h) != 0)
            return {};
        px.resize(size_t(w) * h);
        if (SDL_RenderReadPixels(sdl_renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
            return {};
        return px;
    }
    SDL_Surface* s = SDL_GetWindowSurface(sdl_window());
    if (!s)
        return {};
    w = s->w;
    h = s->h;
    px.resize(size_t(w) * h);
    if (SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) !=
        0)
        return {};
    return px;
}

// A picture whose neighbouring pixels all differ, with black in it too.
void pattern()
{
    uint8_t* s = pf_screen();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            s[y * 320 + x] = uint8_t(x * 7 + y * 13 + (x ^ y));
}

// Output sizes of every shape: 4:3, wide, tall, odd, smaller than the
// screen, and a few pixels.
const int outputs[][2] = {{960, 720},   {1000, 600}, {600, 1000}, {1280, 1024}, {641, 479}, {320, 200}, {1920, 1080},
                          {1919, 1081}, {333, 777},  {321, 241},  {319, 199},   {5, 3},     {1, 1}};

// Presents the screen at each output size and gives the pictures.
std::vector<std::vector<uint32_t>> presentatsizes()
{
    std::vector<std::vector<uint32_t>> got;
    // Smaller than the window may be, as a fullscreen of a tiny display.
    SDL_SetWindowMinimumSize(sdl_window(), 1, 1);
    for (const auto& z : outputs) {
        SDL_SetWindowSize(sdl_window(), z[0], z[1]);
        readtosentinel();  // presents
        int w, h;
        got.push_back(presented(w, h));
        if (w != z[0] || h != z[1])
            got.back().clear();
    }
    return got;
}

TEST_F(Backend, DrawsTheSamePixelsAsSDLsOwnStretch)
{
    // The window surface, drawn by the backend.
    sdl_current.scaling = scale_nearest;
    ASSERT_EQ(sdl_renderer(), nullptr) << "the window surface is drawn without a renderer";
    pattern();
    const std::vector<std::vector<uint32_t>> own = presentatsizes();
    // SDL's software renderer.
    reopenwithrenderer();
    pattern();
    const std::vector<std::vector<uint32_t>> sdls = presentatsizes();
    ASSERT_EQ(own.size(), sdls.size());
    for (size_t i = 0; i < own.size(); i++) {
        SCOPED_TRACE(testing::Message() << outputs[i][0] << "x" << outputs[i][1]);
        ASSERT_EQ(own[i].size(), size_t(outputs[i][0]) * outputs[i][1]);
        ASSERT_EQ(sdls[i].size(), own[i].size());
        int differ = 0;
        for (size_t k = 0; k < own[i].size(); k++)
            differ += (own[i][k] & 0xFFFFFF) != (sdls[i][k] & 0xFFFFFF);
        EXPECT_EQ(differ, 0);
    }
}

// The picture the scaler makes of the screen in an output of w x h, black
// around, as ARGB8888.
std::vector<uint32_t> scalerpicture(int scaling, int w, int h)
{
    uint32_t palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = 0xFF000000u | vgacolour(uint8_t(i));
    const scale_rect at = scale_picture(w, h, scaling);
    std::vector<uint32_t> out(size_t(w) * h, 0);
    scale_convert(pf_screen(), palette);
    scale_draw(scaling, reinterpret_cast<uint8_t*>(out.data() + size_t(at.y) * w + at.x), w * 4, at.w, at.h);
    return out;
}

int differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t k = 0; k < a.size(); k++)
        n += (a[k] & 0xFFFFFF) != (b[k] & 0xFFFFFF);
    return n;
}

TEST_F(Backend, SmoothAndSharpShowTheScalersPictureInBothPaths)
{
    for (int scaling : {scale_smooth, scale_sharp}) {
        SCOPED_TRACE(scale_name(scaling));
        sdl_current.scaling = scaling;
        for (int path = 0; path < 2; path++) {
            SCOPED_TRACE(path == 0 ? "window surface" : "SDL's renderer");
            if (path == 1)
                reopenwithrenderer();
            pattern();
            const std::vector<std::vector<uint32_t>> got = presentatsizes();
            for (size_t i = 0; i < got.size(); i++) {
                SCOPED_TRACE(testing::Message() << outputs[i][0] << "x" << outputs[i][1]);
                EXPECT_EQ(differences(got[i], scalerpicture(scaling, outputs[i][0], outputs[i][1])), 0);
            }
            // In and out of fullscreen.
            for (int k = 0; k < 2; k++) {
                SCOPED_TRACE(k == 0 ? "fullscreen" : "back from fullscreen");
                pushkey(SDL_SCANCODE_F11, KMOD_NONE);
                readtosentinel();
                int w, h;
                const std::vector<uint32_t> px = presented(w, h);
                EXPECT_EQ(differences(px, scalerpicture(scaling, w, h)), 0);
            }
        }
        pf_setmode(3);
        ASSERT_EQ(pf_setmode(19), nullptr);
    }
}

TEST_F(Backend, TheWindowOpensAtItsSettingsAndKeepsAReadableSize)
{
    pf_setmode(3);
    sdl_current.width = 700;
    sdl_current.height = 500;
    ASSERT_EQ(pf_setmode(19), nullptr);
    int w, h;
    SDL_GetWindowSize(sdl_window(), &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    SDL_GetWindowMinimumSize(sdl_window(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Resized by the player: remembered for the next window.
    SDL_SetWindowSize(sdl_window(), 800, 650);
    readtosentinel();
    EXPECT_EQ(sdl_current.width, 800);
    EXPECT_EQ(sdl_current.height, 650);
    pf_setmode(3);
    sdl_current.fullscreen = true;
    ASSERT_EQ(pf_setmode(19), nullptr);
    EXPECT_NE(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN, 0u);
    pushkey(SDL_SCANCODE_F11, KMOD_NONE);
    readtosentinel();
    EXPECT_FALSE(sdl_current.fullscreen);
}

TEST_F(Backend, PresentsThePaletteColoursAt4By3InAnyWindow)
{
    // Neighbouring pixels differ, and no pixel of the picture is black, so
    // the bars are told from the picture.
    uint8_t* s = pf_screen();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            s[y * 320 + x] = uint8_t(32 + (x * 7 + y * 13) % 216);
    struct size {
        int w, h;     // window
        SDL_Rect at;  // where the picture must be
    };
    const size sizes[] = {
        {960, 720, {0, 0, 960, 720}},
        {1000, 600, {100, 0, 800, 600}},
        {600, 1000, {0, 275, 600, 450}},
        {320, 200, {27, 0, 266, 200}},
    };
    for (const size& z : sizes) {
        SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
        SDL_SetWindowMinimumSize(sdl_window(), 1, 1);
        SDL_SetWindowSize(sdl_window(), z.w, z.h);
        readtosentinel();  // presents
        int w, h;
        const std::vector<uint32_t> px = presented(w, h);
        ASSERT_EQ(w, z.w);
        ASSERT_EQ(h, z.h);
        ASSERT_EQ(px.size(), size_t(w) * h);
        auto at = [&](int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFF; };
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool inside = x >= z.at.x && x < z.at.x + z.at.w && y >= z.at.y && y < z.at.y + z.at.h;
                if (!inside) {
                    wrong += at(x, y) != 0;
                    continue;
                }
                // The middle of each scaled pixel shows that pixel's colour;
                // at the seams nearest scaling may round either way.
                const double fx = (x - z.at.x + 0.5) * 320.0 / z.at.w, fy = (y - z.at.y + 0.5) * 200.0 / z.at.h;
                const int sx = int(fx), sy = int(fy);
                const double ex = fx - sx, ey = fy - sy;
                const double mx = 160.0 / z.at.w, my = 100.0 / z.at.h;  // half an output pixel
                if (ex < mx || ex > 1 - mx || ey < my || ey > 1 - my) {
                    wrong += at(x, y) == 0;
                    continue;
                }
                wrong += at(x, y) != vgacolour(s[sy * 320 + sx]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Along a side of n output pixels showing `source` pixels: the source pixel
// under the middle of output pixel i, and the one before it when the middle
// lies within a rounding hair past a seam (a fixed-point step rounds down).
std::pair<int, int> undermiddle(int i, int n, int source)
{
    const double middle = (i + 0.5) * source / n;
    const int under = int(middle);
    return {under, middle - under < 0.05 && under > 0 ? under - 1 : under};
}

// Every pixel of the output: black outside scale_picture's rectangle, and
// inside it the colour of the source pixel under its middle.
int wrongpixels(const std::vector<uint32_t>& px, int w, int h)
{
    const scale_rect at = scale_picture(w, h, scale_nearest);
    const uint8_t* s = pf_screen();
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t got = px[size_t(y) * w + x] & 0xFFFFFF;
            if (x < at.x || x >= at.x + at.w || y < at.y || y >= at.y + at.h) {
                wrong += got != 0;
                continue;
            }
            const auto [row, rowbefore] = undermiddle(y - at.y, at.h, 200);
            const auto [col, colbefore] = undermiddle(x - at.x, at.w, 320);
            bool shown = false;
            for (int r : {row, rowbefore})
                for (int c : {col, colbefore})
                    shown = shown || got == vgacolour(s[r * 320 + c]);
            wrong += !shown;
        }
    return wrong;
}

TEST_F(Backend, EveryPixelIsTheNearestSourcePixelAtEverySize)
{
    sdl_current.scaling = scale_nearest;
    pattern();
    const std::vector<std::vector<uint32_t>> got = presentatsizes();
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(testing::Message() << outputs[i][0] << "x" << outputs[i][1]);
        ASSERT_EQ(got[i].size(), size_t(outputs[i][0]) * outputs[i][1]);
        EXPECT_EQ(wrongpixels(got[i], outputs[i][0], outputs[i][1]), 0);
    }
    // In and out of fullscreen the surface changes size, and the picture
    // follows; a changed screen shows at once.
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k == 0 ? "fullscreen" : "back from fullscreen");
        pushkey(SDL_SCANCODE_F11, KMOD_NONE);
        readtosentinel();
        pf_screen()[k * 321] ^= 0x55;
        readtosentinel();
        int w, h;
        const std::vector<uint32_t> px = presented(w, h);
        int ww, wh;
        SDL_GetWindowSizeInPixels(sdl_window(), &ww, &wh);
        ASSERT_EQ(w, ww);
        ASSERT_EQ(h, wh);
        ASSERT_EQ(px.size(), size_t(w) * h);
        EXPECT_EQ(wrongpixels(px, w, h), 0);
    }
}

// The queue of key bytes: a key goes in whole or not at all when the queue
// is full, the bytes come out in order across the ring's end, and the scan
// code of an extended key is known as the second of its pair.
TEST(KeyQueue, TakesWholeKeysOnlyAndKnowsTheSecondByteOfAPair)
{
    sdl_queueclear();
    const uint8_t a = 'a';
    sdl_queuekey(&a, 1);
    ASSERT_EQ(sdl_dequeue(), 'a');  // the ring starts one byte on
    std::vector<uint8_t> in;
    for (uint8_t scan = 59; sdl_queued() < 62; scan++) {
        const uint8_t key[2] = {0, scan};
        sdl_queuekey(key, 2);
        in.insert(in.end(), key, key + 2);
    }
    sdl_queuebyte('x');
    in.push_back('x');
    const uint8_t more[2] = {0, 72};
    sdl_queuekey(more, 2);  // room for one byte: neither goes in
    sdl_queuebyte('y');
    in.push_back('y');
    sdl_queuebyte('z');  // full
    EXPECT_EQ(sdl_queued(), 64u);
    std::vector<uint8_t> out;
    std::vector<bool> second;
    while (sdl_queued() > 0) {
        second.push_back(sdl_midkey());
        out.push_back(sdl_dequeue());
    }
    EXPECT_EQ(out, in);
    for (size_t k = 0; k < second.size(); k++)
        EXPECT_EQ(second[k], k % 2 == 1 && k < 62) << "byte " << k;
    EXPECT_FALSE(sdl_midkey());
    // Closing the window forgets a pair half taken.
    sdl_queuekey(more, 2);
    sdl_dequeue();
    EXPECT_TRUE(sdl_midkey());
    sdl_queueclear();
    EXPECT_FALSE(sdl_midkey());
    EXPECT_EQ(sdl_queued(), 0u);
}

int ticks = 0;

void count() { ticks++; }

// The ticks run in the key wait, none while the program does not wait, and
// as many as the clock says have passed since the start.
TEST_F(Backend, TicksAreCaughtUpBeforeAKeyIsGiven)
{
    using steady = std::chrono::steady_clock;
    const double period = pf_tickseconds;
    ticks = 0;
    const steady::time_point start = steady::now();
    pf_tickstart(count);
    for (int round = 1; round <= 3; round++) {
        SCOPED_TRACE(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 * round));
        EXPECT_EQ(ticks, ticks_run());
        const int before = ticks;
        pushtext("x");
        const steady::time_point low = steady::now();
        EXPECT_EQ(pf_readkey(), 'x');
        const steady::time_point high = steady::now();
        // Due between the moments just before and just after the wait.
        EXPECT_GE(ticks, int(std::chrono::duration<double>(low - start).count() / period) - 1);
        EXPECT_LE(ticks, int(std::chrono::duration<double>(high - start).count() / period) + 1);
        EXPECT_GT(ticks, before);
    }
    // An extended key is one key: its scan code comes without more ticks.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    pushkey(SDL_SCANCODE_UP, KMOD_NONE);
    EXPECT_EQ(pf_readkey(), 0);
    const int atzero = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(pf_readkey(), 72);
    EXPECT_EQ(ticks, atzero);
    pf_tickstop();
    const int stopped = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    pushtext("y");
    EXPECT_EQ(pf_readkey(), 'y');
    EXPECT_EQ(ticks, stopped) << "no tick after pf_tickstop";
}

// The game's own tick handler and countdown: an answer typed after a
// measured wait has had the ticks of that wait, and time-out counted once.
TEST_F(Backend, TheCountdownFollowsTheClock)
{
    using steady = std::chrono::steady_clock;
    const double period = pf_tickseconds;
    pf_tickstart(newhandler);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pushtext("1");
    pf_readkey();  // the ticks so far are counted
    teller = 20;   // as a problem starts
    negative = 0;
    const steady::time_point set = steady::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    pushkey(SDL_SCANCODE_RETURN, KMOD_NONE);
    EXPECT_EQ(pf_readkey(), 13);
    const double waited = std::chrono::duration<double>(steady::now() - set).count();
    pf_tickstop();
    EXPECT_NEAR(20 - teller, waited / period, 1.5);
    EXPECT_EQ(negative, 1) << "the countdown passed 0 once";
}

// Work between a key and the next problem (writing the journal, reading it
// for a drill) takes ticks that are not the answer's: the answer clock runs
// from the moment the problem is shown, and a recording of the session
// replays with the ticks the answer took before its Enter.
TEST_F(Backend, AnAnswerIsTimedFromItsProblem)
{
    const std::string dir = gamedir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(usegamefont());
    ASSERT_EQ(record_open("session.txt"), nullptr);
    pf_tickstart(newhandler);
    record_seed(1);
    pushtext("1");
    pf_readkey();                                                 // the menu's key
    std::this_thread::sleep_for(std::chrono::milliseconds(330));  // six ticks
    regneart = 0;
    heks = 0;
    p1 = 1;
    p2 = 1;
    p3 = 2;
    showproblem();
    pushkey(SDL_SCANCODE_RETURN, KMOD_NONE);
    takeanswer();
    pf_tickstop();
    closefont(0);
    EXPECT_LE(::timer, 2) << "the ticks before the problem are not the answer's";

    const std::vector<uint8_t> f = readfile(dir + "/session.txt");
    const std::string recording(f.begin(), f.end());
    std::istringstream tokens(recording.substr(recording.find('\n') + 1));
    int32_t waited = 0;  // the waits before the Enter
    for (std::string t; tokens >> t && t != "Enter";)
        waited = t.rfind("wait:", 0) == 0 ? waited + std::stoi(t.substr(5)) : 0;
    EXPECT_EQ(waited, ::timer) << recording;
}
}  // namespace
