#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void (*quitproc)(int) = nullptr;
void (*exithook)(int, const char*, const char*) = nullptr;
std::string written;  // the last lines written, for the exit hook
}  // namespace

void pf_setexithook(void (*hook)(int status, const char* written, const char* notice)) { exithook = hook; }

void pf_setquit(void (*quit)(int status)) { quitproc = quit; }

void pf_quit(int status)
{
    if (quitproc) {
        void (*q)(int) = quitproc;
        quitproc = nullptr;  // a quit procedure that waits again ends plainly
        q(status);
    }
    pf_exit(status);
}

void pf_exit(int status)
{
    // Entries that wait in the outbox are told of as the program ends.
    const std::string notice = pf_outboxline();
    if (!notice.empty())
        pf_errorln(notice.c_str());
    if (exithook) {
        void (*h)(int, const char*, const char*) = exithook;
        exithook = nullptr;
        h(status, written.c_str(), notice.c_str());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

void pf_writeln(const char* text)
{
    if (exithook) {
        if (written.size() > 4096)
            written.clear();
        written += text;
        written += '\n';
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void pf_failln(const char* text)
{
    if (exithook)
        written = std::string(text) + "\n";
    pf_errorln(text);
}

void pf_errorln(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
