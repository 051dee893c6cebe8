#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <iterator>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Scratch directories are removed when the test program ends, by the
// process that made them (not by a death test's child), unless
// QUORVEL_KEEP_SCRATCH is set.
std::vector<std::string>* made = nullptr;
pid_t maker = 0;

int removeentry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removescratch()
{
    if (getpid() != maker || std::getenv("QUORVEL_KEEP_SCRATCH"))
        return;
    if (chdir("/") != 0)
        return;
    for (const std::string& dir : *made)
        nftw(dir.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
}
}  // namespace

std::string scratchdir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvel-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    if (!made) {
        made = new std::vector<std::string>;
        maker = getpid();
        std::atexit(removescratch);
    }
    made->push_back(buf.data());
    return buf.data();
}

void writefile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void writefile(const std::string& path, const std::string& text)
{
    writefile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readfile(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> names(const std::string& dir)
{
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                v.push_back(e->d_name);
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

std::string gamedir()
{
    std::string dir = scratchdir();
    for (const char* f : {"QUORFONT.BMP", "QUORFONT.BMX"})
        writefile(dir + "/" + f, readfile(std::string(QUORVEL_BIN_DIR) + "/" + f));
    return dir;
}

namespace {
std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, size_t(n));
    return s;
}
}  // namespace

namespace {
std::string kept;

// The tests' own private data folder, for what they run in this process:
// nothing a test does reaches the outbox of whoever runs the tests.
const bool ownprivate = [] { return setenv("XDG_DATA_HOME", scratchdir().c_str(), 1) == 0; }();
}  // namespace

std::string privatehome()
{
    if (!kept.empty())
        return kept;
    const std::string d = scratchdir();
    chmod(d.c_str(), 0777);  // also for a child that has given up root
    return d;
}

void keepprivate(const std::string& dir) { kept = dir; }

pid_t holdlock(const std::string& path, const std::function<bool()>& become)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = !become || become() ? open(path.c_str(), O_RDWR | O_CREAT, 0666) : -1;
        const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char ok = 0;
    const bool held = holder > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    close(ready[1]);
    if (!held && holder > 0)
        release(holder);
    return held ? holder : -1;
}

void release(pid_t holder)
{
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

runresult replay(const std::string& dir, const std::string& script, const std::vector<std::string>& args)
{
    return runbin(dir, "quorvel-replay", script, args);
}

runresult runbin(const std::string& dir, const std::string& program, const std::string& input,
                 const std::vector<std::string>& args, int seconds)
{
    std::string scriptpath = dir + "/.script";
    writefile(scriptpath, input);
    std::string outpath = dir + "/.stdout", errpath = dir + "/.stderr";

    std::string exe = std::string(QUORVEL_BIN_DIR) + "/" + program;
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, scriptpath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    std::vector<std::string> env = {"XDG_DATA_HOME=" + privatehome()};
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.push_back(*e);
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid;
    runresult r{-1, {}, {}};
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, cargv.data(), cenv.data()) == 0) {
        int st = 0;
        // The child's descriptor becomes readable when it ends.
        const int ended = int(syscall(SYS_pidfd_open, pid, 0));
        pollfd p{ended, POLLIN, 0};
        if (ended >= 0 && poll(&p, 1, seconds * 1000) == 0)
            kill(pid, SIGKILL);
        if (ended >= 0)
            close(ended);
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    int fd = open(outpath.c_str(), O_RDONLY);
    if (fd >= 0) {
        r.out = drain(fd);
        close(fd);
    }
    fd = open(errpath.c_str(), O_RDONLY);
    if (fd >= 0) {
        r.err = drain(fd);
        close(fd);
    }
    unlink(scriptpath.c_str());
    unlink(outpath.c_str());
    unlink(errpath.c_str());
    return r;
}

namespace {
// Reads an 8-bit palette PNG from an open file; the caller closes it.
picture readpngfile(FILE* f)
{
    picture p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return picture{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
        p.width = int(png_get_image_width(png, info));
        p.height = int(png_get_image_height(png, info));
        png_colorp pal = nullptr;
        int npal = 0;
        png_get_PLTE(png, info, &pal, &npal);
        for (int i = 0; i < npal; i++) {
            p.palette.push_back(pal[i].red);
            p.palette.push_back(pal[i].green);
            p.palette.push_back(pal[i].blue);
        }
        p.pixels.resize(size_t(p.width) * size_t(p.height));
        for (int y = 0; y < p.height; y++)
            png_read_row(png, p.pixels.data() + size_t(y) * size_t(p.width), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return p;
}
}  // namespace

picture readpng(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return picture{};
    picture p = readpngfile(f);
    std::fclose(f);
    return p;
}

extent inked(const picture& p)
{
    extent e;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (at(p, x, y) != 0) {
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
            }
    return e;
}

bool isgrey(uint8_t c) { return std::find(std::begin(fontgreys), std::end(fontgreys), c) != std::end(fontgreys); }

bool greysonly(const picture& p)
{
    for (uint8_t c : p.pixels)
        if (!(c == 0 || isgrey(c)))
            return false;
    return true;
}

namespace {
// The picture as an 8-bit palette PNG into f; false on a fault of libpng's.
// Nothing here may need destroying when libpng jumps back out.
bool pngout(FILE* f, const picture& shot, const png_color* pal, int colours)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(shot.width), png_uint_32(shot.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, pal, colours);
    png_write_info(png, info);
    for (int y = 0; y < shot.height; y++)
        png_write_row(png, shot.pixels.data() + size_t(y) * size_t(shot.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the picture as an 8-bit palette PNG; false when it cannot.
bool writepng(const std::string& path, const picture& shot)
{
    std::vector<png_color> pal(shot.palette.size() / 3);
    for (size_t i = 0; i < pal.size(); i++)
        pal[i] = {shot.palette[3 * i], shot.palette[3 * i + 1], shot.palette[3 * i + 2]};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = pngout(f, shot, pal.data(), int(pal.size()));
    if (std::fclose(f) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::string golden(const std::string& name, const picture& shot) { return goldenin(QUORVEL_GOLDEN_DIR, name, shot); }

std::string goldenin(const std::string& dir, const std::string& name, const picture& shot)
{
    const std::string path = dir + "/" + name + ".png";
    const std::string actual = dir + "/" + name + ".actual.png";
    if (shot.pixels.empty())
        return "no screenshot";
    const char* update = std::getenv("QUORVEL_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        if (!writepng(path, shot))
            return "cannot write " + path;
        std::remove(actual.c_str());
        return "";
    }
    picture want = readpng(path);
    if (want.pixels.empty())
        return "no golden " + path + " (run with QUORVEL_UPDATE_GOLDEN=1 to make it)";
    std::string differs;
    if (want.width != shot.width || want.height != shot.height) {
        differs = "the size differs from " + path;
    } else {
        int differ = 0, firstx = -1, firsty = -1;
        for (int y = 0; y < shot.height; y++)
            for (int x = 0; x < shot.width; x++)
                if (at(shot, x, y) != at(want, x, y) && differ++ == 0) {
                    firstx = x;
                    firsty = y;
                }
        if (differ == 0) {
            std::remove(actual.c_str());  // a picture of an earlier mismatch
            return "";
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "%d pixels differ from %s, the first at (%d, %d)", differ, path.c_str(), firstx,
                      firsty);
        differs = buf;
    }
    if (!writepng(actual, shot))
        return differs + "; cannot write " + actual;
    return differs + "; what was drawn is in " + actual;
}
