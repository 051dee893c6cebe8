// What a program may ask of a path on Windows, also one longer than the
// old limit of 260 characters (which wine does not keep: there the long
// one only shows that nothing else breaks): there, readable as a file, a
// folder to write in, its size.
#include "platform/common/door.h"
#include "platform/win32/wide.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

TEST(winusable, aFileAndAFolderAreToldApartAtAnyLength)
{
    // A folder 300 characters and more below the scratch folder, made in
    // the long form the system takes such names in.
    std::string base = door_absolute(scratchdir());
    for (char& c : base)
        if (c == '/')
            c = '\\';
    std::string deep = base;
    while (deep.size() < 300) {
        deep += "\\" + std::string(40, 'd');
        ASSERT_TRUE(CreateDirectoryW(pf_wide("\\\\?\\" + deep).c_str(), nullptr)) << deep;
    }
    for (const std::string& dir : {base, deep}) {
        SCOPED_TRACE(dir.size());
        const std::string file = dir + "\\QUORVEL.HSC";
        HANDLE h = CreateFileW(pf_wide("\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(h, "12345", 5, &wrote, nullptr));
        CloseHandle(h);

        EXPECT_TRUE(door_there(file));
        EXPECT_TRUE(door_canread(file));
        EXPECT_EQ(door_unreadable(file), "");
        EXPECT_EQ(door_sizeof(file), 5);
        EXPECT_EQ(door_unwritable(file), "not a directory");
        EXPECT_EQ(door_unwritable(dir), "");
        EXPECT_EQ(door_unreadable(dir), "it is a directory");
        bool missing = false;
        EXPECT_NE(door_unreadable(dir + "\\none", &missing), "");
        EXPECT_TRUE(missing);
        EXPECT_FALSE(door_there(dir + "\\none"));
        EXPECT_EQ(door_sizeof(dir + "\\none"), -1);
        EXPECT_NE(door_unwritable(dir + "\\none"), "");
        std::FILE* f = door_readstream(file);
        ASSERT_NE(f, nullptr);
        char buf[8] = {};
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
        std::fclose(f);
        // The probe of the folder leaves nothing behind.
        WIN32_FIND_DATAW e;
        HANDLE find = FindFirstFileW(pf_wide("\\\\?\\" + dir + "\\*").c_str(), &e);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        int names = 0;
        do
            names += std::wstring(e.cFileName) != L"." && std::wstring(e.cFileName) != L"..";
        while (FindNextFileW(find, &e));
        FindClose(find);
        EXPECT_EQ(names, dir == deep ? 1 : 2) << "the file, and below the scratch folder the deep one";
    }
}
