// The tests' scratch directories, private data folder and program runner
// on Windows (run under wine). Paths keep the tests' forward slashes, which
// Windows takes as separators.
#include "platform/win32/wide.h"
#include "tests/support/support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The first call asks for the length and the second fills the string. As the length is passed in,
// no closing zero is counted: "abc" gives 3. An empty string gives 0 and stays empty.
std::wstring wide(const std::string& s)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

// The way back by the same two calls. Lengths may differ between the forms: é is one wide
// character and two bytes.
std::string narrow(const std::wstring& w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Scratch directories are removed when the test program ends, unless
// QUORVEL_KEEP_SCRATCH is set.
std::vector<std::string>* made = nullptr;

// Removes a directory and what it holds; a link or junction inside is
// removed, not followed.
void removetree(const std::wstring& dir)
{
    WIN32_FIND_DATAW e;
    HANDLE h = FindFirstFileW((dir + L"/*").c_str(), &e);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring n = e.cFileName;
            if (n == L"." || n == L"..")
                continue;
            const std::wstring path = dir + L"/" + n;
            // A read-only file cannot be deleted, so its attributes are cleared first. The tests
            // below use those found by the search, which this call does not alter.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW(path.c_str());
            else if (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(path.c_str());
            else
                removetree(path);
        } while (FindNextFileW(h, &e));
        // Closed before the directory is removed, since an open search holds on to it.
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

void removescratch()
{
    if (std::getenv("QUORVEL_KEEP_SCRATCH"))
        return;
    // Windows does not remove a directory that is some process's current one, and tests change
    // into their scratch directories.
    SetCurrentDirectoryW(L"/");
    for (const std::string& dir : *made)
        removetree(wide(dir));
}

// The variable that names the player's private folder on Windows.
constexpr const char* privatevar = "APPDATA";

}  // namespace

std::string scratchdir()
{
    std::string base;
    // A TMPDIR that is set and not empty goes before the system's own choice.
    if (const char* t = std::getenv("TMPDIR"); t && *t) {
        base = t;
    } else {
        wchar_t buf[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
        base = narrow(std::wstring(buf, n));
    }
    for (char& c : base)
        if (c == '\\')
            c = '/';
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // Process id, counter and tick count make up the name. If it is taken, the loop tries again
    // with the next counter value; any other failure ends the program.
    static unsigned counter = 0;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "/quorvel-test-%lx-%x-%llx", GetCurrentProcessId(), counter++,
                      static_cast<unsigned long long>(GetTickCount64()));
        const std::string dir = base + name;
        // Making the directory is itself the test for a free name, so two programs cannot both get
        // the same one.
        if (CreateDirectoryW(wide(dir).c_str(), nullptr)) {
            // scratchdir already runs while this file's globals are being set up. A plain null
            // pointer is ready by then, and a vector that is never destroyed can still be read by
            // the handler at exit. The handler is registered once, with the first directory.
            if (!made) {
                made = new std::vector<std::string>;
                std::atexit(removescratch);
            }
            made->push_back(dir);
            return dir;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            std::fprintf(stderr, "cannot make a scratch directory in %s\n", base.c_str());
            std::abort();
        }
    }
}

namespace {
std::string kept;

// The tests' own private data folder, for what they run in this process:
// nothing a test does reaches the outbox of whoever runs the tests.
const bool ownprivate = [] { return _putenv_s(privatevar, scratchdir().c_str()) == 0; }();

// The handles are made inheritable, as a child can only use standard handles it inherits. Full
// sharing lets others open or delete the files meanwhile.
HANDLE openfor(const std::string& path, DWORD access, DWORD how)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       how, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

std::string privatehome() { return kept.empty() ? scratchdir() : kept; }

void keepprivate(const std::string& dir) { kept = dir; }

runresult runbin(const std::string& dir, const std::string& program, const std::string& input,
                 const std::vector<std::string>& args, int seconds)
{
    const std::string scriptpath = dir + "/.script", outpath = dir + "/.stdout", errpath = dir + "/.stderr";
    writefile(scriptpath, input);
    const std::string exe = std::string(QUORVEL_BIN_DIR) + "/" + program + ".exe";
    // Windows passes one command line instead of a list, so each argument is quoted by itself and
    // the program's path comes first.
    std::wstring line = pf_quotedarg(wide(exe));
    for (const std::string& a : args)
        line += L" " + pf_quotedarg(wide(a));

    // The environment with the private folder of this run.
    const std::wstring own = wide(std::string(privatevar) + "=");
    // Builds the block CreateProcessW takes: NAME=value entries, each closed by a zero. This run's
    // folder goes in first and the inherited entry is left out below, so the name occurs once.
    std::wstring env = own + wide(privatehome());
    env += L'\0';
    if (wchar_t* all = GetEnvironmentStringsW()) {
        // Entries lie end to end until an empty one. The first eight characters are compared with
        // "APPDATA=" without regard to case; the equals sign keeps a longer name with the same
        // beginning from matching.
        for (const wchar_t* e = all; *e; e += wcslen(e) + 1)
            if (_wcsnicmp(e, own.c_str(), own.size()) != 0) {
                env += e;
                env += L'\0';
            }
        FreeEnvironmentStringsW(all);
    }
    // The empty entry that ends the block.
    env += L'\0';

    // Status -1 stays when a file cannot be opened or the program cannot be started.
    runresult r{-1, {}, {}};
    HANDLE in = openfor(scriptpath, GENERIC_READ, OPEN_EXISTING);
    HANDLE out = openfor(outpath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = openfor(errpath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(wide(exe).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                       wide(dir).c_str(), &si, &pi)) {
        // One that has not ended in time is ended as a SIGKILL ends it.
        if (WaitForSingleObject(pi.hProcess, DWORD(seconds) * 1000) == WAIT_TIMEOUT) {
            // Gives 137, as a SIGKILL does. Termination is only requested here, so the second wait
            // is needed before the exit code and output are final.
            TerminateProcess(pi.hProcess, 128 + 9);
            WaitForSingleObject(pi.hProcess, INFINITE);
        }
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.status = int(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Closed whether or not the program ran; a handle that never opened must not be passed on.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    const std::vector<uint8_t> o = readfile(outpath), e = readfile(errpath);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    // Deleted only after reading, so a test that lists the directory sees what the program left
    // and not the runner's own files.
    DeleteFileW(wide(scriptpath).c_str());
    DeleteFileW(wide(outpath).c_str());
    DeleteFileW(wide(errpath).c_str());
    return r;
}
