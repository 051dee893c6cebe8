// Paths and command lines by Windows' rules: drive letters, UNC names and
// either separator; arguments in UTF-8 whatever the system's code page;
// lines that end in LF alone, as on Linux.
#include "platform/common/door.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {
std::string here()
{
    wchar_t buf[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    const int m = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buf, int(n), s.data(), m, nullptr, nullptr);
    return s;
}
}  // namespace

TEST(winpaths, absoluteByDriveLetterOrUncNameElseFromTheCurrentDirectory)
{
    for (const char* p : {"C:\\Program Files\\ZINDRAKO", "c:/games", "\\\\school\\class\\scores", "//school/class",
                          "\\\\?\\C:\\long"}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(door_rooted(p));
        EXPECT_EQ(door_absolute(p), p);
    }
    const std::string cwd = here();
    const std::string drive = cwd.substr(0, 2);
    const struct {
        const char* given;
        std::string absolute;
    } relative[] = {
        {"lessons\\tables.txt", cwd + "\\lessons\\tables.txt"},
        {"lessons/tables.txt", cwd + "\\lessons\\tables.txt"},
        {".", cwd},
        {"./QUORVEL.HSC", cwd + "\\QUORVEL.HSC"},
        {"\\top", drive + "\\top"},  // the current drive's root
        {"C", cwd + "\\C"},
    };
    for (const auto& r : relative) {
        SCOPED_TRACE(r.given);
        EXPECT_FALSE(door_rooted(r.given));
        EXPECT_EQ(door_absolute(r.given), r.absolute);
    }
    EXPECT_FALSE(door_rooted("C:relative"));
    EXPECT_TRUE(door_rooted(door_absolute("C:relative")));
    EXPECT_EQ(door_absolute(""), "");
}

TEST(winpaths, aNameJoinsItsFolderByTheSeparatorTheFolderUses)
{
    const struct {
        const char *dir, *joined;
    } cases[] = {
        {"C:\\Users\\ada\\AppData\\Roaming\\ZINDRAKO\\data",
         "C:\\Users\\ada\\AppData\\Roaming\\ZINDRAKO\\data\\QUORVEL.CSV"},
        {"C:/games/data", "C:/games/data/QUORVEL.CSV"},
        {"C:/games\\data", "C:/games\\data\\QUORVEL.CSV"},  // the last one it uses
        {"C:\\", "C:\\QUORVEL.CSV"},                        // none after the one it ends in
        {"//school/class/", "//school/class/QUORVEL.CSV"},
        {"data", "data\\QUORVEL.CSV"},  // none of its own: the system's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(door_joined(c.dir, "QUORVEL.CSV"), c.joined);
    }
}

TEST(winpaths, aProgramIsNamedByItsFileWithoutExe)
{
    const struct {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"Z:\\build\\bin\\quorvel-replay.exe", "quorvel-replay"},
        {"C:/Program Files/ZINDRAKO/zindrako.EXE", "zindrako"},
        {"zindrako replay", "zindrako replay"},  // the launcher's name for what it runs
        {"a\\b/quorvel", "quorvel"},
        {"D:quorvel-stats.exe", "quorvel-stats"},
        {"notes.exe.txt", "notes.exe.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(door_nameof(c.argv0), c.name) << c.argv0;
    EXPECT_EQ(door_programfile("C:\\games", "quorvel"), "C:\\games/quorvel.exe");
}

// A folder named in letters of no code page reaches the replay whole, its
// screenshot is written there, and what the replay says ends its lines in
// LF alone.
TEST(winpaths, argumentsArriveInUtf8AndLinesEndInLf)
{
    const std::string dir = gamedir();
    const std::string shots = dir + "/Ünïcödé ✓ 数";
    const int n = MultiByteToWideChar(CP_UTF8, 0, shots.data(), int(shots.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, shots.data(), int(shots.size()), w.data(), n);
    ASSERT_TRUE(CreateDirectoryW(w.c_str(), nullptr));

    const runresult r = replay(dir, "shot:menu", {"--shots", shots});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "replay: script ended\n");
    EXPECT_TRUE(door_there(shots + "/menu.png")) << r.err;
    const runresult refused = replay(dir, "", {"--shots", dir + "/Ünïcödé missing"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.find('\r'), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Ünïcödé missing"), std::string::npos) << refused.err;
}
