// The Windows file layer: UTF-8 names, replacing over a file open
// elsewhere, a file exchanged under a save, the append's cut line, the
// lock, the sweep of killed saves' temporaries, and a folder other users
// may write, where hard links and reparse points are refused.
#include "platform/common/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <aclapi.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace fs = std::filesystem;

namespace {
// Paths and the program's UTF-8 names, both ways.
fs::path pathof(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
// u8string gives UTF-8 whatever the code page is, but as char8_t, so the bytes are copied over
// into a plain string.
std::string utf8(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Gives each test a scratch folder of its own and undoes what a test changed for the whole
// process, even when a failed ASSERT ended it early.
class winfiles : public testing::Test {
  protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zindrako-files-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // -1 brings back the usual wait for a lock and 0 takes the delay out of saves. Without
        // this, the next test in the same process would run with the values left by this one.
        pf_test_lockwait(-1);
        pf_test_savedelay(0);
        std::error_code e;
        // Windows does not delete a file marked read-only, so the attributes are cleared before
        // the folder is removed.
        for (const auto& f : fs::recursive_directory_iterator(dir, e))
            SetFileAttributesW(f.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(dir, e);
    }
    // The path as the program is given it: UTF-8.
    std::string at(const std::string& name) const { return utf8(dir / pathof(name)); }
};

// Binary, since text mode would turn CR LF into LF and the tests compare line ends byte for byte.
std::string readall(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written and
// no handle is left on the file when this returns.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives 0 when the file was replaced and -1 when the save was refused, in which case the tests
// expect the old bytes still there.
int save(const std::string& name, const std::string& text)
{
    return pf_replacefile(name.c_str(), text.data(), int32_t(text.size()));
}

// The head is written only when the append makes the file; to an existing one it adds nothing.
int add(const std::string& name, const std::string& text, const char* head = "head\r\n")
{
    return pf_appendfile(name.c_str(), text.data(), int32_t(text.size()), head, nullptr);
}

// Sizes the string by the file, then cuts it to what was read. A failed read, below zero, counts
// as no bytes and gives an empty string.
std::string readfd(int fd)
{
    std::string s(size_t(pf_filesize(fd)), '\0');
    s.resize(size_t(std::max(0, pf_readblock(fd, s.data(), int32_t(s.size())))));
    return s;
}

// Sorted, because a directory is listed in no promised order and the tests compare with a fixed
// list. A temporary left behind by a save would show up here as an extra name.
std::vector<std::string> names(const fs::path& d)
{
    std::vector<std::string> n;
    for (const auto& f : fs::directory_iterator(d))
        n.push_back(utf8(f.path().filename()));
    std::sort(n.begin(), n.end());
    return n;
}

// Gives everyone the right to write the folder, as a class's shared folder
// on a school's file share gives it.
bool shareit(const fs::path& d)
{
    EXPLICIT_ACCESSW ea{};
    ea.grfAccessPermissions = GENERIC_ALL;
    ea.grfAccessMode = GRANT_ACCESS;
    // Files and folders made in the folder later inherit the right, so a test shares the folder
    // first and fills it afterwards.
    ea.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    ea.Trustee.ptstrName = const_cast<wchar_t*>(L"Everyone");
    PACL acl = nullptr;
    // With no old list to merge into, the new one holds this single entry. The system allocates
    // it, hence the LocalFree below.
    if (SetEntriesInAclW(1, &ea, nullptr, &acl) != ERROR_SUCCESS)
        return false;
    // A copy, since SetNamedSecurityInfoW takes the name as a pointer to writable characters.
    std::wstring name = d.wstring();
    const DWORD r =
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    return r == ERROR_SUCCESS;
}

// Makes `link` a junction to the folder `target`; false where the file
// system keeps no reparse points.
bool junction(const fs::path& link, const fs::path& target)
{
    // A junction is an empty directory with a reparse point set on it, so the directory has to be
    // there first.
    fs::create_directory(link);
    // A directory can be opened only with backup semantics. The other flag opens the directory
    // itself and not whatever a reparse point on it leads to.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // A mount point keeps its target in the system's own form, an absolute path behind this
    // prefix.
    const std::wstring t = L"\\??\\" + fs::absolute(target).wstring();
    // Eight bytes of header, eight for the four name fields, then the path and two NULs of two
    // bytes each. For the target C:\v, t has 8 characters and takes 16 bytes, so the buffer has
    // 36, the length field says 28, and the printed name starts at 18.
    std::vector<uint8_t> buf(8 + 8 + (t.size() + 2) * 2, 0);
    // Stores a 16-bit field with its low byte first. The 32-bit tag goes in as two of them, the
    // low half first.
    auto u16 = [&buf](size_t at, size_t v) { buf[at] = uint8_t(v), buf[at + 1] = uint8_t(v >> 8); };
    const size_t bytes = t.size() * 2;
    u16(0, IO_REPARSE_TAG_MOUNT_POINT & 0xffff);
    u16(2, IO_REPARSE_TAG_MOUNT_POINT >> 16);
    // The length counts what follows the header, so the header's own eight bytes are taken off.
    u16(4, buf.size() - 8);
    u16(8, 0);           // the name's offset
    u16(10, bytes);      // its length
    u16(12, bytes + 2);  // the printed name's offset, after the NUL
    u16(14, 0);          // its length
    std::memcpy(buf.data() + 16, t.data(), bytes);
    DWORD got;
    const bool made =
        DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), DWORD(buf.size()), nullptr, 0, &got, nullptr);
    CloseHandle(h);
    return made;
}
}  // namespace

TEST_F(winfiles, utf8NamesAndEitherSeparatorReachTheSameFile)
{
    fs::create_directory(dir / pathof("Zoë ünï"));
    // The name mixes both separators: backslashes from the path and a slash before the file. The
    // full path asked for at the end must come back with backslashes alone.
    const std::string name = at("Zoë ünï") + "/QUORVEL.HSC";
    ASSERT_EQ(save(name, "scores"), 0);
    EXPECT_EQ(readall(dir / pathof("Zoë ünï") / "QUORVEL.HSC"), "scores");
    // The same file by backslashes alone and by the long form with its prefix; both must open what
    // was saved under the mixed name.
    for (const std::string& other : {at("Zoë ünï") + "\\QUORVEL.HSC", "\\\\?\\" + at("Zoë ünï") + "\\QUORVEL.HSC"}) {
        const int fd = pf_open(other.c_str(), pf_read);
        ASSERT_GE(fd, 0) << other;
        EXPECT_EQ(readfd(fd), "scores");
        pf_close(fd);
    }
    EXPECT_EQ(std::string(pf_fullpath(name.c_str())), at("Zoë ünï") + "\\QUORVEL.HSC");
}

TEST_F(winfiles, aNameLongerThanTheOldLimitIsSavedAndRead)
{
    fs::path deep = dir;
    // Six names of 50 characters with a separator each add 306, which is past the limit however
    // short the scratch folder's own path is.
    for (int k = 0; k < 6; k++)
        deep /= std::string(50, char('a' + k));
    // Made in the long form: the folders' names alone pass the old limit.
    const std::wstring made = L"\\\\?\\" + deep.wstring();
    // The search starts behind the prefix's four characters and the scratch folder's path. The
    // first cut is thus the scratch folder itself, where the call fails harmlessly because it
    // exists; each later cut is one folder deeper. The deepest has no separator after it and is
    // made after the loop.
    for (size_t at = made.find(L'\\', 4 + dir.wstring().size()); at != std::wstring::npos;
         at = made.find(L'\\', at + 1))
        CreateDirectoryW(made.substr(0, at).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    // The name is handed over without the long form's prefix, so the file layer has to cope with
    // the length by itself.
    const std::string name = utf8(deep / "QUORVEL.HSC");
    ASSERT_GT(name.size(), size_t(MAX_PATH));
    ASSERT_EQ(save(name, "far down"), 0);
    const int fd = pf_open(name.c_str(), pf_read);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readfd(fd), "far down");
    pf_close(fd);
    // Gone again the same way, which the fixture's clean-up cannot reach.
    EXPECT_TRUE(DeleteFileW((made + L"\\QUORVEL.HSC").c_str()));
    // From the deepest folder up, as RemoveDirectoryW takes only empty ones. Each step cuts the
    // last name off, and the loop ends once the scratch folder's own path is reached.
    for (std::wstring d = made; d.size() > 4 + dir.wstring().size(); d.resize(d.rfind(L'\\')))
        RemoveDirectoryW(d.c_str());
}

TEST_F(winfiles, aReplaceGoesOverAFileOpenElsewhereAndLeavesNoTemporary)
{
    const std::string name = at("QUORVEL.HSC");
    put(name, "old");
    // This descriptor stays open across the save. It must neither make the replace fail nor see
    // the new bytes.
    const int reader = pf_open(name.c_str(), pf_read);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(save(name, "new bytes"), 0);
    EXPECT_EQ(readfd(reader), "old");  // the reader keeps the file it opened
    pf_close(reader);
    EXPECT_EQ(readall(name), "new bytes");
    EXPECT_EQ(names(dir), std::vector<std::string>{"QUORVEL.HSC"});
}

TEST_F(winfiles, aSaveOfTheFileReadRefusesOneExchangedMeanwhile)
{
    const std::string name = at("QUORVEL.HSC"), other = at("planted");
    put(name, "read");
    const int fd = pf_open(name.c_str(), pf_readwrite);
    ASSERT_GE(fd, 0);
    put(other, "someone else's");
    // The name now leads to another file than the one fd was opened on. The save must notice that
    // and give -1, or it would overwrite something its caller never read.
    ASSERT_TRUE(ReplaceFileW(pathof(name).c_str(), pathof(other).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(pf_replaceread(fd, name.c_str(), "mine", 4), -1);
    pf_close(fd);
    EXPECT_EQ(readall(name), "someone else's");
    // A descriptor of -1 says that there was no file when the caller looked, so any file found
    // under the name now is a stranger's.
    EXPECT_EQ(pf_replaceread(-1, name.c_str(), "mine", 4), -1);  // expected none, found one
}

TEST_F(winfiles, aFileExchangedWhileTheSaveWritesIsLeftInPlace)
{
    const std::string name = at("QUORVEL.HSC"), other = at("planted");
    put(name, "old");
    put(other, "someone else's");
    // The exchange comes at about 150 ms, in the middle of the first 300 ms hold. The save has
    // then written its bytes but not yet put them under the name, and has to find out before it
    // does.
    pf_test_savedelay(300);  // the save holds up after its bytes and after its flush
    std::thread swap([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ReplaceFileW(pathof(name).c_str(), pathof(other).c_str(), nullptr, 0, nullptr, nullptr);
    });
    const int saved = save(name, "new");
    // Joined before anything is checked, so the exchange is over and "planted" has moved to the
    // score file's name. The list of names then shows that the refused save removed its temporary
    // as well.
    swap.join();
    pf_test_savedelay(0);
    EXPECT_EQ(saved, -1);
    EXPECT_EQ(readall(name), "someone else's");
    EXPECT_EQ(names(dir), std::vector<std::string>{"QUORVEL.HSC"});
}

TEST_F(winfiles, aReadOnlyFileIsNeitherReplacedNorAppendedTo)
{
    const std::string hsc = at("QUORVEL.HSC"), csv = at("QUORVEL.CSV");
    put(hsc, "kept");
    put(csv, "kept\r\n");
    // Set only after put has filled the files, since the attribute would keep put from writing
    // too.
    for (const std::string& n : {hsc, csv})
        SetFileAttributesW(pathof(n).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(save(hsc, "new"), -1);
    EXPECT_EQ(add(csv, "line\r\n"), -1);
    EXPECT_EQ(pf_open(hsc.c_str(), pf_readwrite), -1);
    EXPECT_EQ(readall(hsc), "kept");
    EXPECT_EQ(readall(csv), "kept\r\n");
}

TEST_F(winfiles, anAppendMakesTheHeadOnceAndEndsACutLineFirst)
{
    const std::string csv = at("QUORVEL.CSV");
    ASSERT_EQ(add(csv, "a\r\n"), 0);
    ASSERT_EQ(add(csv, "b\r\n"), 0);
    EXPECT_EQ(readall(csv), "head\r\na\r\nb\r\n");
    // Leaves a last line without its end, as a write broken off halfway would. The next append
    // must add CR LF first, or the file would read "cutc".
    std::ofstream(pathof(csv), std::ios::binary | std::ios::app) << "cut";
    ASSERT_EQ(add(csv, "c\r\n"), 0);
    // Here only the LF is missing. The append adds just that, giving "\r\n" and so an empty line
    // before "d"; a whole CR LF would have left "\r\r\n".
    std::ofstream(pathof(csv), std::ios::binary | std::ios::app) << "\r";
    ASSERT_EQ(add(csv, "d\r\n"), 0);
    EXPECT_EQ(readall(csv), "head\r\na\r\nb\r\ncut\r\nc\r\n\r\nd\r\n");
    EXPECT_EQ(names(dir), std::vector<std::string>{"QUORVEL.CSV"});
}

TEST_F(winfiles, theLockIsOneHoldersAtATimeOnTheLockFileBesideIt)
{
    const std::string hsc = at("QUORVEL.HSC");
    put(hsc, "scores");
    // A short wait, so that the second pf_lock, which is bound to fail, does not hold the test up
    // for the usual time.
    pf_test_lockwait(100);
    const int held = pf_lock(hsc.c_str());
    ASSERT_GE(held, 0);
    EXPECT_TRUE(pf_lockmade(hsc.c_str()));
    EXPECT_TRUE(fs::exists(pathof(hsc + ".lock")));
    // It waited its time: the lock keeps it on the same monotonic clock
    // within this interval, so the bound holds on a machine however loaded.
    const auto start = std::chrono::steady_clock::now();
    // The lock keeps out a second taker in the same process too, not only other programs.
    EXPECT_EQ(pf_lock(hsc.c_str()), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(readall(hsc), "scores");  // the lock holds up no reader
    pf_unlock(held);
    // Released, it is the next one's: taken at the first try when the
    // system has let it go, else within the usual wait.
    pf_test_lockwait(-1);
    const int next = pf_lock(hsc.c_str());
    EXPECT_GE(next, 0);
    pf_unlock(next);
}

TEST_F(winfiles, aSaveSweepsOnlyTheTemporariesNobodyHolds)
{
    const std::string hsc = at("QUORVEL.HSC");
    // The first two names end in sixteen hex digits after ".tmp", the third does not. Of the
    // three, the save may remove only the first: the second is held open, and the third does not
    // have the form of a temporary.
    const fs::path left = dir / "QUORVEL.HSC.tmp0123456789abcdef", held = dir / "QUORVEL.HSC.tmpfedcba9876543210",
                   other = dir / "QUORVEL.HSC.tmpnotasave";
    for (const fs::path& p : {left, held, other}) {
        put(p, "partial");
        // Dated back a minute, so that none of them looks as if a save had just begun it.
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::minutes(1));
    }
    // The handle shares everything, deletion included, so a plain delete would not be refused. The
    // file stays only if the sweep itself finds out that somebody holds it.
    HANDLE h = CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(save(hsc, "scores"), 0);
    // Closed before the names are listed: a file marked for deletion disappears with its last
    // handle, so a wrong sweep would show in the list.
    CloseHandle(h);
    EXPECT_EQ(names(dir),
              (std::vector<std::string>{"QUORVEL.HSC", "QUORVEL.HSC.tmpfedcba9876543210", "QUORVEL.HSC.tmpnotasave"}));
}

TEST_F(winfiles, filesMadeAfreshAreMadeOnceOrEmptied)
{
    const std::string rec = at("session.txt");
    put(rec, "an older recording");
    // pf_startfile empties a file that is there already, whereas pf_createin below refuses one.
    const int fd = pf_startfile(rec.c_str());
    ASSERT_GE(fd, 0);
    pf_close(fd);
    EXPECT_EQ(readall(rec), "");
    // pf_createin is given a folder relative to the current directory, so the test has to stand in
    // its scratch folder.
    ASSERT_EQ(SetCurrentDirectoryW(dir.c_str()), TRUE);
    const int shot = pf_createin("screenshots", "a.png");
    ASSERT_GE(shot, 0);
    pf_close(shot);
    EXPECT_TRUE(fs::is_directory(dir / "screenshots"));
    // The second call must fail with EEXIST and not open the first picture again, so that a caller
    // can tell a taken name from other failures.
    EXPECT_EQ(pf_createin("screenshots", "a.png"), -1);
    EXPECT_EQ(errno, EEXIST);
    pf_removein("screenshots", "a.png");
    EXPECT_FALSE(fs::exists(dir / "screenshots" / "a.png"));
    // Windows does not remove a directory that is some process's current one, so the test steps
    // out before the fixture cleans up.
    SetCurrentDirectoryW(fs::temp_directory_path().c_str());
}

TEST_F(winfiles, aFolderOthersMayWriteRefusesHardLinksWhereTheOwnFolderTakesThem)
{
    // Both folders go through the same steps and differ only in who may write them, so a different
    // outcome can come only from that.
    fs::create_directory(dir / "own");
    fs::create_directory(dir / "class");
    ASSERT_TRUE(shareit(dir / "class"));
    for (const char* folder : {"own", "class"}) {
        const fs::path csv = dir / folder / "QUORVEL.CSV", other = dir / folder / "elsewhere";
        put(other, "another file\r\n");
        // The CSV and "elsewhere" are now two names of one file, and whatever is written by the
        // first can be read by the second.
        ASSERT_TRUE(CreateHardLinkW(csv.c_str(), other.c_str(), nullptr));
        const bool shared = std::string(folder) == "class";
        EXPECT_EQ(add(utf8(csv), "line\r\n"), shared ? -1 : 0) << folder;
        const int fd = pf_startfile(utf8(csv).c_str());
        EXPECT_EQ(fd < 0, shared) << folder;
        if (fd >= 0)
            pf_close(fd);
        // In the own folder the append went through the link and pf_startfile then emptied the
        // file, so nothing is left. In the shared one both were refused and the text is untouched.
        EXPECT_EQ(readall(other), shared ? "another file\r\n" : "") << folder;
    }
}

TEST_F(winfiles, aJunctionPlantedInAFolderOthersMayWriteIsNotFollowed)
{
    fs::create_directory(dir / "class");
    fs::create_directory(dir / "victim");
    ASSERT_TRUE(shareit(dir / "class"));
    if (!junction(dir / "class" / "screenshots", dir / "victim"))
        GTEST_SKIP() << "this file system keeps no reparse points (wine does not)";
    // This one stands under the score file's own name, while the one above stands in for a folder
    // on the way to a file.
    if (!junction(dir / "class" / "QUORVEL.HSC", dir / "victim"))
        GTEST_SKIP() << "no second junction";
    // From here on the names are relative, so each of the three calls meets a junction in the
    // shared folder.
    ASSERT_EQ(SetCurrentDirectoryW((dir / "class").c_str()), TRUE);
    EXPECT_EQ(pf_createin("screenshots", "a.png"), -1);
    EXPECT_EQ(save("QUORVEL.HSC", "scores"), -1);
    EXPECT_EQ(pf_lock("QUORVEL.HSC"), -1);
    SetCurrentDirectoryW(fs::temp_directory_path().c_str());
    // Return values alone would not show a file made through the junction before the refusal; the
    // empty target does.
    EXPECT_TRUE(fs::is_empty(dir / "victim"));
}

TEST(winnames, aFilesNameFollowsTheLastSeparatorOrTheDrive)
{
    // Whichever separator comes last counts. With none, the name starts after the drive's colon,
    // and a path that ends in a separator has an empty name.
    const struct {
        const char *path, *name;
    } cases[] = {
        {"C:\\Users\\pat\\sums.txt", "sums.txt"},
        {"C:/lessons/sums.txt", "sums.txt"},
        {"\\\\school\\share\\x.txt", "x.txt"},
        {"C:sums.txt", "sums.txt"},
        {"sums.txt", "sums.txt"},
        {"lessons\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(pf_filename(c.path), c.name) << c.path;
}
