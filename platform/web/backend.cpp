// The browser's backend: start, the display and the key wait.
//
// The program runs as it does natively, from main to its end; the key wait
// is where it gives the browser back its thread. There it hands the screen
// to the page when it changed since it was last shown, and sleeps on a
// promise that the page's next key event resolves (asyncify unwinds the
// program's stack and winds it back): no frame loop and no timer run while
// it waits.
#include "platform/common/door.h"
#include "platform/common/internal.h"
#include "platform/common/recording.h"
#include "platform/common/scale.h"
#include "platform/common/shot.h"
#include "platform/common/ticks.h"
#include "platform/platform.h"
#include "platform/web/web.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {
uint8_t screen[64000];
uint8_t shown[64000];  // what the page shows
bool showing = false;
std::deque<int32_t> keys;  // the keys the page has handed over: a character, or 256 + a scan code
int pendingscan = -1;      // the scan code that follows a 0 just read
std::string picture;       // the scaled picture, RGBA
int32_t picturew = 0, pictureh = 0;

// The keys that give no character, by the page's name of the physical key
// (F11 and F12 the page keeps for itself).
struct codekey {
    const char* code;
    uint8_t scan;
};
const codekey navkeys[] = {
    {"ArrowUp", pf_scan_up}, {"ArrowDown", pf_scan_down}, {"ArrowLeft", pf_scan_left}, {"ArrowRight", pf_scan_right},
    {"Home", pf_scan_home},  {"End", pf_scan_end},        {"PageUp", pf_scan_pgup},    {"PageDown", pf_scan_pgdn},
    {"Insert", pf_scan_ins}, {"Delete", pf_scan_del},     {"F1", pf_scan_f1},          {"F2", pf_scan_f1 + 1},
    {"F3", pf_scan_f1 + 2},  {"F4", pf_scan_f1 + 3},      {"F5", pf_scan_f1 + 4},      {"F6", pf_scan_f1 + 5},
    {"F7", pf_scan_f1 + 6},  {"F8", pf_scan_f1 + 7},      {"F9", pf_scan_f1 + 8},      {"F10", pf_scan_f1 + 9},
};
// The keypad with Num Lock off is a second set of cursor keys.
const codekey padkeys[] = {
    {"Numpad8", pf_scan_up},   {"Numpad2", pf_scan_down},      {"Numpad4", pf_scan_left}, {"Numpad6", pf_scan_right},
    {"Numpad7", pf_scan_home}, {"Numpad1", pf_scan_end},       {"Numpad9", pf_scan_pgup}, {"Numpad3", pf_scan_pgdn},
    {"Numpad0", pf_scan_ins},  {"NumpadDecimal", pf_scan_del}, {"Numpad5", pf_scan_pad5},
};

bool scancode(const codekey* table, size_t n, const std::string& code)
{
    for (size_t i = 0; i < n; i++)
        if (code == table[i].code) {
            keys.push_back(256 + table[i].scan);
            return true;
        }
    return false;
}

// The texts reported since the last key wait, to the page.
void handtexts()
{
    const std::vector<pf_said> said = pf_takesaid();
    if (said.empty())
        return;
    std::vector<const char*> texts;
    std::vector<int32_t> xs, ys;
    for (const pf_said& s : said) {
        texts.push_back(s.text.c_str());
        xs.push_back(s.x);
        ys.push_back(s.y);
    }
    web_screentext(texts.data(), xs.data(), ys.data(), int32_t(said.size()));
}

// The page shows what it was last handed; a screen that has not changed is
// not handed over again.
void present()
{
    if (showing && std::memcmp(screen, shown, sizeof screen) == 0)
        return;
    std::memcpy(shown, screen, sizeof screen);
    showing = true;
    web_present();
}
}  // namespace

uint32_t web_seed = 0;
bool web_hasseed = false, web_hasdate = false;
int16_t web_year = 0;
uint8_t web_month = 1, web_day = 1;

// The page passes the game's command line (--drill, --lesson, --record...)
// from its address, read as the game's is, and before it --seed N and
// --date YYYY-MM-DD, which start the game as the replay starts.
void pf_init(int argc, char** argv)
{
    std::vector<char*> rest(argv, argv + 1);
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i], v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--seed" && door_seed(v, &web_seed)) {
            web_hasseed = true;
            i++;
        } else if (a == "--date" && door_date(v, &web_year, &web_month, &web_day)) {
            web_hasdate = true;
            i++;
        } else if (a == "--seed" || a == "--date") {
            door_refuse(a + " " + v + ": not a seed of 0 to 4294967295 or a date YYYY-MM-DD");
        } else {
            rest.push_back(argv[i]);
        }
    }
    rest.push_back(nullptr);
    door_read(door_quorvel, int(rest.size()) - 1, rest.data());
    pf_usepalette(door.palette == "contrast");
    if (!door.record.empty())
        if (const char* why = record_open(door.record.c_str()))
            door_fail(why);
}

const char* pf_setmode(uint8_t m)
{
    (void)m;  // mode 3 ends the program: the page then shows its end
    std::memset(screen, 0, sizeof screen);
    return nullptr;
}

uint8_t* pf_screen() { return screen; }

uint8_t pf_readkey()
{
    if (pendingscan >= 0) {
        const uint8_t scan = uint8_t(pendingscan);
        pendingscan = -1;
        return scan;
    }
    handtexts();
    for (;;) {
        if (pf_quitkey())
            return pf_enter;  // a request held off while a name is typed
        if (!keys.empty())
            break;
        present();
        web_waitkey();
    }
    ticks_catchup();
    const int32_t k = keys.front();
    keys.pop_front();
    record_key(k);
    if (k < 256)
        return uint8_t(k);
    pendingscan = k - 256;
    return 0;
}

// A replay has no settings; nor does the page, whose options are in its
// address.
const char* pf_setting(const char*) { return ""; }

// A page knows no login: the player is the one --player names (?player=).
const char* pf_loginname() { return ""; }

void web_key(const char* code, int32_t ch, int32_t numlock)
{
    const std::string c = code;
    if (c == "Enter" || c == "NumpadEnter")
        keys.push_back(pf_enter);
    else if (c == "Backspace")
        keys.push_back(pf_backspace);
    else if (c == "Escape")
        keys.push_back(pf_esc);
    else if (c == "Tab")
        keys.push_back(pf_tab);
    else if (scancode(navkeys, std::size(navkeys), c)) {
    } else if (!numlock && scancode(padkeys, std::size(padkeys), c)) {
    } else if (ch > 0) {
        for (char b : pf_nearcp437(uint32_t(ch)))
            keys.push_back(uint8_t(b));
    }
}

void web_close()
{
    record_close();
    pf_askquit();
}

const uint8_t* web_picture(int32_t w, int32_t h, int32_t scaling)
{
    if (scaling < scale_smooth || scaling > scale_nearest)
        scaling = scale_smooth;
    const scale_rect r = scale_picture(w < 1 ? 1 : w, h < 1 ? 1 : h, scaling);
    picturew = r.w;
    pictureh = r.h;
    uint32_t pal[256];
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        pf_showncolour(uint8_t(i), rgb);
        pal[i] = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16 | 0xff000000u;
    }
    picture.resize(size_t(r.w) * size_t(r.h) * 4);
    scale_convert(shown, pal);
    scale_draw(scaling, reinterpret_cast<uint8_t*>(picture.data()), r.w * 4, r.w, r.h);
    return reinterpret_cast<const uint8_t*>(picture.data());
}

int32_t web_picturew() { return picturew; }
int32_t web_pictureh() { return pictureh; }

int32_t web_shot() { return writeshot("/shot.png", shown); }

const uint8_t* web_shown() { return shown; }
