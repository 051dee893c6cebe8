// The player's folder on Windows, %APPDATA%\zindrako: the data, the
// settings and the outbox there, the outbox's records kept and sent, and
// its file held by one copy at a time.
#include "platform/common/datadir.h"
#include "platform/common/internal.h"
#include "platform/common/settings.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

namespace {
// getenv gives null for a name that is not set, and a std::string must not be built from null. Not
// set and empty therefore look the same to the fixture.
std::string envof(const char* name) { return std::getenv(name) ? std::getenv(name) : ""; }

// Points APPDATA at a fresh scratch folder for each test, so that the outbox and the settings are
// written there and not into the folder of whoever runs the tests.
class appdata : public testing::Test {
  protected:
    fs::path dir;
    std::string roaming, profile;
    void SetUp() override
    {
        roaming = envof("APPDATA");
        profile = envof("USERPROFILE");
        // The process id keeps test programs running side by side apart, the clock's count the
        // tests within one program.
        dir = fs::temp_directory_path() / ("zindrako-appdata-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
        _putenv_s("APPDATA", dir.string().c_str());
    }
    void TearDown() override
    {
        // _putenv_s removes a variable when given an empty value, so one that envof found missing
        // is missing again afterwards.
        _putenv_s("APPDATA", roaming.c_str());
        _putenv_s("USERPROFILE", profile.c_str());
        std::error_code e;
        fs::remove_all(dir, e);
    }
};

std::string readall(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST_F(appdata, theDataTheSettingsAndTheOutboxLieUnderAppdata)
{
    // APPDATA counts only when it is absolute. Otherwise the folder is built from USERPROFILE, as
    // in the third and fourth rows, and with neither set all three paths are empty instead of
    // starting at a bare "\data".
    const struct {
        const char *appdata, *profile, *folder;
    } cases[] = {
        {"C:\\Users\\pat\\AppData\\Roaming", "C:\\Users\\pat", "C:\\Users\\pat\\AppData\\Roaming\\zindrako"},
        {"\\\\school\\home\\pat", "", "\\\\school\\home\\pat\\zindrako"},
        {"relative", "C:\\Users\\pat", "C:\\Users\\pat\\AppData\\Roaming\\zindrako"},  // ignored
        {"", "C:\\Users\\pat", "C:\\Users\\pat\\AppData\\Roaming\\zindrako"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appdata);
        _putenv_s("APPDATA", c.appdata);
        _putenv_s("USERPROFILE", c.profile);
        const std::string f = c.folder;
        EXPECT_EQ(door_privatefolder(), f);
        EXPECT_EQ(door_datafolder(), f.empty() ? "" : f + "\\data");
        EXPECT_EQ(pf_settingspath(), f.empty() ? "" : f + "\\settings\\zindrako.conf");
    }
}

TEST_F(appdata, settingsAreSavedIntoTheirFolderMadeForThem)
{
    pf_settings s;
    s.width = 1280;
    s.height = 800;
    // Neither zindrako nor settings exists below the scratch folder yet, so this save succeeds
    // only by making both.
    ASSERT_EQ(pf_savesettings(pf_settingspath(), s, pf_savewindow), 0);
    EXPECT_NE(readall(dir / "zindrako" / "settings" / "zindrako.conf").find("window = 1280x800\n"), std::string::npos);
    pf_settings back;
    pf_readsettings(pf_settingspath(), back);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 800);
}

TEST_F(appdata, anEntryWaitsInTheOutboxUntilTakenAndALineUntilSent)
{
    const std::string hsc = (dir / "class" / "QUORVEL.HSC").string(), csv = (dir / "class" / "QUORVEL.CSV").string();
    fs::create_directory(dir / "class");
    const std::string rec(44, 'e');
    ASSERT_EQ(pf_outboxput(hsc.c_str(), rec.data(), 44), 0);
    // The first record gives the file its full size, 512 bytes for each slot, though the record
    // itself has only 44.
    EXPECT_EQ(fs::file_size(dir / "zindrako" / "zindrako.outbox"), uintmax_t(pf_outboxslots) * 512);
    // Room for two records, and two are asked for: the answer 1 shows that a single one waits.
    char got[2 * 44];
    ASSERT_EQ(pf_outboxget(hsc.c_str(), got, 44, 2), 1);
    EXPECT_EQ(std::string(got, 44), rec);
    pf_outboxdrop(hsc.c_str(), rec.data(), 44);
    EXPECT_EQ(pf_outboxget(hsc.c_str(), got, 44, 2), 0);

    const std::string line = "a line\r\n";
    pf_linewait(csv.c_str(), line.data(), int32_t(line.size()));
    EXPECT_FALSE(fs::exists(csv));
    // The CSV does not exist before this call, so the head goes in ahead of the waiting line. The
    // second call has nothing left to send, which still counts as success.
    ASSERT_EQ(pf_linessend(csv.c_str(), "head\r\n"), 0);
    ASSERT_EQ(pf_linessend(csv.c_str(), "head\r\n"), 0);  // sent once
    EXPECT_EQ(readall(csv), "head\r\na line\r\n");
}

TEST_F(appdata, theOutboxIsHeldByOneCopyAtATime)
{
    pf_outboxreserve();
    const fs::path box = dir / "zindrako" / "zindrako.outbox";
    ASSERT_TRUE(fs::exists(box));
    // Share mode 0 keeps every other open out until the handle is closed. That this open succeeds
    // also shows that pf_outboxreserve left no handle of its own on the file.
    HANDLE other = CreateFileW(box.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const std::string hsc = (dir / "QUORVEL.HSC").string(), rec(44, 'e');
    EXPECT_EQ(pf_outboxput(hsc.c_str(), rec.data(), 44), -1);  // after its wait
    CloseHandle(other);
    EXPECT_EQ(pf_outboxput(hsc.c_str(), rec.data(), 44), 0);
}
