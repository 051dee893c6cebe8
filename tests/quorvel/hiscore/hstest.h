// Shared pieces of the high-score tests: score images built byte by byte,
// and a fixture that runs the game's code in a scratch directory with the
// font loaded, the replay clock on 5 March 2001 and screenshots kept there.
#pragma once

#include "platform/common/shot.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "quorvel/hiscore/hiscore.h"
#include "tests/support/support.h"
#include "units/vga/vga.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

const int hsize = 60200;

inline size_t hoff(int mode, int place, int pos = 0) { return size_t(mode * 8600 + place * 43 + pos); }

// Writes one entry into an image the way the game stores it.
inline void putentry(std::vector<uint8_t>& img, int mode, int place, const std::string& name, int32_t value,
                     const std::string& day = "05", uint8_t month = 3, const std::string& year = "2001")
{
    size_t o = hoff(mode, place);
    for (size_t k = 0; k < 32; k++)
        img[o + k] = k < name.size() ? uint8_t(name[k]) : 0;
    uint32_t s = uint32_t(value);
    img[o + 32] = uint8_t(s >> 24);
    img[o + 33] = uint8_t(s >> 16);
    img[o + 34] = uint8_t(s >> 8);
    img[o + 35] = uint8_t(s);
    img[o + 36] = uint8_t(day[0]);
    img[o + 37] = uint8_t(day[1]);
    img[o + 38] = month;
    for (size_t k = 0; k < 4; k++)
        img[o + 39 + k] = uint8_t(year[k]);
}

// The score image as the store holds it now.
inline std::vector<uint8_t> heldimage()
{
    std::vector<uint8_t> img(hsize);
    for (int k = 0; k < hsize; k++)
        img[size_t(k)] = hiread(uint16_t(k));
    return img;
}

// The names of the files in a directory, sorted.
std::vector<std::string> listdir(const std::string& dir);

class hiscoredir : public ::testing::Test {
  protected:
    std::string dir, olddir;

    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        olddir = buf;
        dir = gamedir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setdate("2001-03-05");
        ASSERT_TRUE(usegamefont());
    }

    void TearDown() override
    {
        freehi();
        closefont(0);
        pf_test_writefault(-1);
        pf_test_syncfault(false);
        pf_test_memlimit(-1);
        ASSERT_EQ(chdir(olddir.c_str()), 0);
    }

    // Runs the keys through the code in `run`; every key must be used.
    template <class F> void withkeys(const char* keys, F run)
    {
        ASSERT_EQ(pf_test_script(keys), 0) << keys;
        run();
        EXPECT_EQ(pf_test_scriptleft(), 0) << keys;
    }

    // Moves the replay calendar to another day (YYYY-MM-DD).
    void setdate(const std::string& date)
    {
        std::string script = dir + "/.empty";
        writefile(script, std::string());
        std::vector<std::string> args = {"unit_tests", "--date", date, "--shots", dir, script};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        pf_init(int(argv.size()), argv.data());
        unlink(script.c_str());
    }

    // The viewer's screen for table `mode` from top line `linje`, with the
    // line of (hm, hi) highlighted, drawn from the image held now.
    picture viewerscreen(int mode, int linje, int hm, int hi)
    {
        m1 = int16_t(hm);
        i1 = int16_t(hi);
        clr(0);
        header(uint8_t(mode));
        skjerm(uint8_t(mode), uint8_t(linje));
        return screen();
    }

    picture screen()
    {
        std::string path = dir + "/.screen.png";
        EXPECT_EQ(writeshot(path.c_str(), pf_screen()), 0);
        picture p = readpng(path);
        unlink(path.c_str());
        return p;
    }
};
