// The site's files: the browser build, read-only, and nothing outside it.
// A path is taken only as plain names below the site (no "..", no dot
// file, no backslash, no NUL) and only a regular file whose real path lies
// in the site is opened.
#include "server/http.h"
#include "server/serve.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct filetype {
    const char* end;
    const char* type;
};
const filetype types[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".png", "image/png"},
    {".txt", "text/plain; charset=utf-8"},
    {".webmanifest", "application/manifest+json"},
    {".json", "application/json"},
};

bool plainpath(const std::string& url)
{
    if (url.empty() || url[0] != '/' || url.size() > 200)
        return false;
    size_t from = 1;
    while (from <= url.size()) {
        size_t to = url.find('/', from);
        if (to == std::string::npos)
            to = url.size();
        const std::string part = url.substr(from, to - from);
        if (part.empty() || part[0] == '.')
            return false;
        for (char c : part)
            if (c == '\\' || c == 0 || static_cast<unsigned char>(c) < 32)
                return false;
        from = to + 1;
    }
    return true;
}

}  // namespace

int opensite(const std::string& url, std::string& type, unsigned& status)
{
    const std::string path = url == "/" ? "/index.html" : url;
    status = 400;
    if (!plainpath(path))
        return -1;
    status = 404;
    char real[PATH_MAX];
    const std::string full = sitedir + path;
    if (!realpath(full.c_str(), real))
        return -1;
    const std::string r = real;
    if (r.rfind(sitedir + "/", 0) != 0) {
        status = 400;
        return -1;
    }
    const int fd = open(real, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    type = "application/octet-stream";
    for (const filetype& t : types) {
        const std::string end = t.end;
        if (r.size() > end.size() && r.compare(r.size() - end.size(), end.size(), end) == 0)
            type = t.type;
    }
    status = 200;
    return fd;
}
