// The server's HTTP, through libmicrohttpd: each request's body gathered up
// to its bound, the site's files, the pupils' and the teacher's requests
// routed to their handlers, and the teacher's long poll held until an event
// comes. Bodies over the bound get 413, a page that asks too fast 429.
#include "server/http.h"
#include "platform/platform.h"
#include "server/serve.h"

#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

const size_t smallbound = 64 * 1024;   // a request's body: a batch of journal lines, a sign-in
const size_t scorebound = 512 * 1024;  // a score's or a challenge's: the session's recording (and its score file)

// One per HTTP request: made by the first call of handle, kept in the library's context pointer
// across the later ones, and deleted by completed.
struct request {
    std::string body;
    bool toobig = false;
    bool waiting = false;  // a long poll suspended until an event
    size_t bound = smallbound;
    const char* why = "the request is too large";  // when it is over its bound
};

std::string clientof(MHD_Connection* c)
{
    const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char host[NI_MAXHOST] = "";
    if (i && i->client_addr)
        getnameinfo(i->client_addr, i->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in),
                    host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    return host;
}

MHD_Result send(MHD_Connection* c, const reply& r)
{
    // The library sends the body after this function has returned, when the reply, often a
    // temporary of the caller, is gone; hence the copy.
    MHD_Response* res =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!res)
        return MHD_NO;
    MHD_add_response_header(res, "Content-Type", r.type.c_str());
    MHD_add_response_header(res, "Cache-Control", "no-store");
    MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
    if (!r.filename.empty())
        MHD_add_response_header(res, "Content-Disposition", ("attachment; filename=\"" + r.filename + "\"").c_str());
    const MHD_Result q = MHD_queue_response(c, r.status, res);
    MHD_destroy_response(res);
    return q;
}

MHD_Result sendfile(MHD_Connection* c, const std::string& url)
{
    std::string type;
    unsigned status = 404;
    const int fd = opensite(url, type, status);
    if (fd < 0)
        return send(c, refusal(status, status == 400 ? "no such path" : "not found"));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return send(c, refusal(500, "cannot read the file"));
    }
    // From here the response owns fd and closes it when it is freed, so close is called only where
    // no response could be made.
    MHD_Response* res = MHD_create_response_from_fd(uint64_t(st.st_size), fd);
    if (!res) {
        close(fd);
        return MHD_NO;
    }
    MHD_add_response_header(res, "Content-Type", type.c_str());
    MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
    // The page and its program are checked again on every load, so that a
    // new build reaches the pupils' browsers at once.
    MHD_add_response_header(res, "Cache-Control", "no-cache");
    const MHD_Result q = MHD_queue_response(c, 200, res);
    MHD_destroy_response(res);
    return q;
}

std::string argument(MHD_Connection* c, const char* name)
{
    const char* v = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, name);
    return v ? v : "";
}

// The session key a request carries, in the header X-Session.
std::string sessionof(MHD_Connection* c)
{
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "X-Session");
    return v ? v : "";
}

// The header X-Token goes before the argument token, which is read only when the header is absent.
// An empty token is refused before the comparison, even if teachertoken were empty too.
bool teacher(MHD_Connection* c)
{
    const char* h = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "X-Token");
    const std::string given = h ? h : argument(c, "token");
    return !given.empty() && given.size() == teachertoken.size() && given == teachertoken;
}

// The requests of the pupils' pages and the teacher's.
MHD_Result route(MHD_Connection* c, const std::string& url, const std::string& method, request& q)
{
    if (url.rfind("/api/", 0) != 0) {
        if (method != "GET" && method != "HEAD")
            return send(c, refusal(405, "only GET here"));
        // A lesson the teacher uploaded, where the site's own are.
        reply lesson;
        lesson.type = "text/plain; charset=utf-8";
        // The 9 characters of /lessons/ are cut off, so /lessons/a.txt looks up a.txt. An uploaded
        // lesson is tried first and answers in place of a site file with the same path.
        if (url.rfind("/lessons/", 0) == 0 && uploadedlesson(url.substr(9), lesson.body))
            return send(c, lesson);
        return sendfile(c, url == "/teacher" ? "/teacher.html" : url);
    }
    const std::string client = clientof(c);
    if (method == "GET" && url == "/api/roster")
        return send(c, rosterreply());
    if (method == "GET" && url == "/api/scores") {
        reply r;
        r.type = "application/octet-stream";
        r.body = classscores();
        return send(c, r);
    }
    if (method == "POST" && url == "/api/signin") {
        return send(c, signin(q.body, client));
    }
    if (method == "POST" && (url == "/api/journal" || url == "/api/score" || url == "/api/challenge")) {
        const std::string key = sessionof(c);
        // The session is checked before the rate, so a key that belongs to nobody is answered 401
        // without reaching allowed.
        if (sessionplayer(key).empty())
            return send(c, refusal(401, "not signed in"));
        if (!allowed(key))
            return send(c, refusal(429, "too many requests: wait a moment"));
        const std::string player = sessionplayer(key);
        return send(c, url == "/api/journal" ? takelines(player, q.body)
                       : url == "/api/score" ? takescore(player, q.body)
                                             : takechallenge(player, q.body));
    }
    if (url.rfind("/api/teacher/", 0) == 0) {
        if (!teacher(c))
            return send(c, refusal(403, "the teacher's token is wanted"));
        if (method == "POST" && url == "/api/teacher/lesson")
            return send(c, takelesson(argument(c, "name"), q.body));
        if (method == "GET" && url == "/api/teacher/events") {
            int64_t after = -1;
            if (!pf_wholenumber(argument(c, "after"), -1, INT32_MAX, &after))
                after = -1;
            reply r;
            // First pass: with no event to give, the request is marked and suspended, and MHD_YES
            // without a queued response leaves it open. Once resumed, the library calls handle
            // again with the same context, and route runs from its top to this point, where
            // waiting sends it on to the answer instead of suspending it twice.
            if (!q.waiting && !eventsafter(after, r)) {
                q.waiting = true;
                waitforevent(c);
                return MHD_YES;
            }
            // After the wait r is filled from whatever events have come; the return value is
            // ignored, because the request is answered even when the wait ended without one.
            if (q.waiting)
                eventsafter(after, r);
            return send(c, r);
        }
        return send(c, teacherrequest(method, url, q.body));
    }
    return send(c, refusal(404, "no such request"));
}

// The library calls this several times for one request: first with the headers alone, when the
// context is still null, then with the body piece by piece, and last with a size of 0, when the
// upload is over and route may answer. MHD_YES without a queued response means go on.
MHD_Result handle(void*, MHD_Connection* c, const char* url, const char* method, const char*, const char* data,
                  size_t* size, void** context)
{
    request* q = static_cast<request*>(*context);
    if (!q) {
        q = new request;
        *context = q;
        if (std::strcmp(url, "/api/score") == 0 || std::strcmp(url, "/api/challenge") == 0)
            q->bound = scorebound;
        if (std::strcmp(url, "/api/teacher/lesson") == 0) {
            q->bound = lessonupload;
            q->why = "a lesson file is at most 64 KB, far more than any lesson needs";
        }
        // A declared length over the bound is refused before the body is gathered. A body sent
        // without a length passes here and is measured piece by piece below.
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
        int64_t n = 0;
        if (length && (!pf_wholenumber(length, 0, INT64_MAX, &n) || uint64_t(n) > q->bound))
            return send(c, refusal(413, q->why));
        return MHD_YES;
    }
    if (*size) {
        // With the bound at 65536, 60000 bytes held and a piece of 8000 make 68000, so the piece
        // is dropped and toobig set. The size is zeroed either way to tell the library the piece
        // was consumed; the 413 waits for the end of the upload, since no response can be queued
        // in the middle of one.
        if (q->body.size() + *size > q->bound)
            q->toobig = true;
        else
            q->body.append(data, *size);
        *size = 0;
        return MHD_YES;
    }
    if (q->toobig)
        return send(c, refusal(413, q->why));
    return route(c, url, method, *q);
}

void completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode)
{
    delete static_cast<request*>(*context);
    *context = nullptr;
}

MHD_Daemon* listening = nullptr;

}  // namespace

std::string startserver(const std::string& bind, int32_t port, const std::string& cert, const std::string& key,
                        uint16_t& bound)
{
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    sockaddr_storage addr{};
    socklen_t addrlen = 0;
    if (!bind.empty()) {
        addrinfo hints{}, *found = nullptr;
        // Only a numeric address is accepted, so a host name such as localhost fails here rather
        // than being looked up.
        hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
        hints.ai_socktype = SOCK_STREAM;
        const std::string p = std::to_string(port);
        if (getaddrinfo(bind.c_str(), p.c_str(), &hints, &found) != 0 || !found)
            return "--bind " + bind + ": not an address of this machine (an IPv4 or IPv6 address, as 192.168.1.20)";
        std::memcpy(&addr, found->ai_addr, found->ai_addrlen);
        addrlen = found->ai_addrlen;
        if (found->ai_family == AF_INET6)
            flags |= MHD_USE_IPv6;
        freeaddrinfo(found);
    } else {
        flags |= MHD_USE_DUAL_STACK;
    }
    if (!cert.empty())
        flags |= MHD_USE_TLS;
    // A thread waits out a score's replay: enough of them that the answers of
    // the others are not held up behind a few replays.
    const unsigned threads = 8;
    // The options are read up to MHD_OPTION_END, so that entry must be pushed last. Some entries
    // hold pointers into addr, cert and key, which therefore have to live until MHD_start_daemon
    // returns.
    std::vector<MHD_OptionItem> opts = {
        {MHD_OPTION_THREAD_POOL_SIZE, threads, nullptr},  {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&completed), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, 60, nullptr},     {MHD_OPTION_CONNECTION_LIMIT, 20000, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, 0, nullptr}, {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 16 * 1024, nullptr},
    };
    if (addrlen)
        opts.push_back({MHD_OPTION_SOCK_ADDR, 0, &addr});
    if (!cert.empty()) {
        opts.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(cert.c_str())});
        opts.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(key.c_str())});
    }
    opts.push_back({MHD_OPTION_END, 0, nullptr});
    listening = MHD_start_daemon(flags, uint16_t(port), nullptr, nullptr, &handle, nullptr, MHD_OPTION_ARRAY,
                                 opts.data(), MHD_OPTION_END);
    if (!listening)
        return "cannot listen on port " + std::to_string(port) + (bind.empty() ? "" : " of " + bind) +
               ": it is taken, or not this machine's to use";
    // With port 0 the system picks a free one, so the port really taken is asked of the daemon;
    // the requested number is used if it does not say.
    const MHD_DaemonInfo* i = MHD_get_daemon_info(listening, MHD_DAEMON_INFO_BIND_PORT);
    bound = i ? i->port : uint16_t(port);
    return "";
}

void stopserver()
{
    if (!listening)
        return;
    // The order matters: first no new connection is accepted, then the suspended polls are
    // resumed, since the daemon must not be stopped while connections are still suspended, and
    // last the stop waits for its threads to finish.
    MHD_quiesce_daemon(listening);
    releasewaiting();
    MHD_stop_daemon(listening);
    listening = nullptr;
}
