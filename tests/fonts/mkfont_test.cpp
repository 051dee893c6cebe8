// Runs the font generator on damaged copies of fonts/quorfont.txt: each must
// be refused with a message naming the fault, a non-zero status and no
// output files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if !defined(MKFONT_PATH) || !defined(QUORFONT_SOURCE)
#error "MKFONT_PATH and QUORFONT_SOURCE must be defined"
#endif

namespace fs = std::filesystem;

namespace {

using srclines = std::vector<std::string>;

// An unreadable file gives an empty list, not an error; the size check in refusesDamagedSources
// stops on that.
srclines readlines(const std::string& path)
{
    std::ifstream in(path);
    srclines out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Index of the header line "glyph CODE ..." in the source.
size_t headerof(const srclines& src, int code)
{
    // The space at the end keeps a short code from matching a longer one: "glyph 20 " does not
    // match "glyph 200 ".
    std::string h = "glyph " + std::to_string(code) + " ";
    for (size_t i = 0; i < src.size(); i++)
        if (src[i].rfind(h, 0) == 0)
            return i;
    // This fails the test but does not stop it, so the caller goes on with index 0, the first
    // line.
    ADD_FAILURE() << "no glyph " << code << " in the source";
    return 0;
}

// The empty line needs its own check, because find_first_not_of finds nothing in it either.
bool pixelrow(const std::string& l) { return !l.empty() && l.find_first_not_of(".1234") == std::string::npos; }

struct outcome {
    // Stays -1 when the generator did not exit normally.
    int status = -1;
    std::string message;
    bool wrotebmp = false, wrotebmx = false;
};

outcome runmkfont(const srclines& src, const std::string& tag)
{
    // The process id keeps test processes running at once apart, and the tag keeps apart the runs
    // within one. Clearing first matters because an F.BMP left by an earlier process with the same
    // id would count as written.
    fs::path dir = fs::temp_directory_path() / ("mkfont_test_" + std::to_string(getpid()) + "_" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The inner block closes the file, so that all lines are on disk before the generator
        // reads it.
        std::ofstream out(dir / "font.txt");
        for (const std::string& l : src)
            out << l << "\n";
    }
    std::string cmd = std::string("'") + MKFONT_PATH + "' '" + (dir / "font.txt").string() + "' '" +
                      (dir / "F.BMP").string() + "' '" + (dir / "F.BMX").string() + "' 2> '" +
                      (dir / "err.txt").string() + "'";
    outcome r;
    int raw = std::system(cmd.c_str());
    // system() gives a wait status, not an exit code. A program the shell cannot find gives 127,
    // which the test for exactly 1 does not take for a refusal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(dir / "err.txt");
    r.message.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    r.wrotebmp = fs::exists(dir / "F.BMP");
    r.wrotebmx = fs::exists(dir / "F.BMX");
    fs::remove_all(dir);
    return r;
}

TEST(mkfont, buildsTheRealSource)
{
    outcome r = runmkfont(readlines(QUORFONT_SOURCE), "good");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(r.wrotebmp);
    EXPECT_TRUE(r.wrotebmx);
}

struct damage {
    const char* name;
    std::function<void(srclines&)> apply;
    const char* expected;  // part of the message
};

TEST(mkfont, refusesDamagedSources)
{
    const srclines good = readlines(QUORFONT_SOURCE);
    // Codes 32 to 255 are 224 glyphs of a header and 10 rows each, 2464 lines, and the spacing
    // line comes on top. The edits below index from the headers and rely on this layout.
    ASSERT_GT(good.size(), 224u * 11);
    const damage cases[] = {
        {"row missing", [](srclines& s) { s.erase(s.begin() + headerof(s, 65) + 4); }, "glyph 65 has 9 rows"},
        {"row too many", [](srclines& s) { s.insert(s.begin() + headerof(s, 66) + 3, s[headerof(s, 66) + 3]); },
         "more than 10 rows"},
        {"ragged row", [](srclines& s) { s[headerof(s, 67) + 5] += "."; }, "wide"},
        {"bad pixel", [](srclines& s) { s[headerof(s, 68) + 2][0] = '5'; }, "invalid pixel '5'"},
        {"letter as pixel", [](srclines& s) { s[headerof(s, 68) + 2][0] = 'x'; }, "invalid pixel 'x'"},
        {"code twice", [](srclines& s) { s[headerof(s, 70)] = "glyph 69 E again"; }, "glyph 69 is defined twice"},
        {"code missing",
         [](srclines& s) {
             // The header and its 10 rows go together, 11 lines, so no rows are left without a
             // header.
             size_t h = headerof(s, 200);
             s.erase(s.begin() + h, s.begin() + h + 11);
         },
         "no glyph for code(s) 200"},
        {"code out of range", [](srclines& s) { s[headerof(s, 65)] = "glyph 31 A"; }, "outside 32..255"},
        {"code not a number", [](srclines& s) { s[headerof(s, 65)] = "glyph A"; }, "character code"},
        {"no spacing",
         [](srclines& s) {
             for (auto& l : s)
                 if (l.rfind("spacing", 0) == 0)
                     l = "# " + l;
         },
         "no spacing"},
        {"spacing out of range",
         [](srclines& s) {
             for (auto& l : s)
                 if (l.rfind("spacing", 0) == 0)
                     l = "spacing 200";
         },
         "spacing"},
        {"sheet too tall",  // every glyph 30 wide: 6 per shelf, 38 shelves
         [](srclines& s) {
             // All rows grow alike, so none is ragged. Six glyphs take 180 of the sheet's 192
             // pixels; 38 shelves of 10 rows make 380 rows, or 72960 bytes, above the 64000 that
             // fontfile_test.cpp allows. A row wider than 30 would make the unsigned subtraction
             // wrap.
             for (size_t i = 0; i < s.size(); i++)
                 if (pixelrow(s[i]))
                     s[i] += std::string(30 - s[i].size(), '.');
         },
         "sheet rows"},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.name);
        srclines src = good;
        d.apply(src);
        // An edit that matched no line would leave the source sound and test nothing.
        ASSERT_NE(src, good);
        outcome r = runmkfont(src, std::to_string(&d - cases));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.message.find(d.expected), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("font.txt:"), std::string::npos) << "no file position: " << r.message;
        EXPECT_FALSE(r.wrotebmp);
        EXPECT_FALSE(r.wrotebmx);
    }
}

}  // namespace
