// The teacher's side: the events of the class as they come (an answer, a
// score placed, a score refused), kept for the teacher's pages, which ask
// for those after the last they have and are held until one comes (a long
// poll), and the teacher's downloads.
#include "platform/platform.h"
#include "quorvel/journal/journal.h"
#include "server/http.h"
#include "server/serve.h"

#include <chrono>
#include <deque>
#include <microhttpd.h>
#include <nlohmann/json.hpp>

namespace {

std::mutex held;  // of the events and the requests held; taken after `served`, never before
std::deque<std::string> events;
int64_t first = 0;          // the number of events.front()
const size_t kept = 20000;  // events kept for pages that come late
const double heldfor = 25;  // seconds a long poll is held at most
struct waiter {
    MHD_Connection* c;
    double since;
};
std::vector<waiter> waiting;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string readfile(const char* name)
{
    std::string out;
    const int f = pf_open(name, pf_read);
    if (f < 0)
        return out;
    char buf[65536];
    int32_t n;
    while ((n = pf_readblock(f, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    pf_close(f);
    return out;
}

}  // namespace

void tellteacher(const std::string& json)
{
    std::lock_guard<std::mutex> hold(held);
    events.push_back(json);
    if (events.size() > kept) {
        events.pop_front();
        first++;
    }
    for (const waiter& w : waiting)
        MHD_resume_connection(w.c);
    waiting.clear();
}

bool eventsafter(int64_t after, reply& r)
{
    std::lock_guard<std::mutex> hold(held);
    const int64_t next = first + int64_t(events.size());
    std::string list;
    for (int64_t k = std::max(after + 1, first); k < next; k++)
        list += (list.empty() ? "" : ",") + events[size_t(k - first)];
    r = answer("{\"last\":" + std::to_string(next - 1) + ",\"events\":[" + list + "]}");
    return after + 1 < next || after >= next;  // a number from before a restart starts again
}

void waitforevent(MHD_Connection* c)
{
    std::lock_guard<std::mutex> hold(held);
    MHD_suspend_connection(c);
    waiting.push_back({c, now()});
}

void releasewaiting(bool all)
{
    std::lock_guard<std::mutex> hold(held);
    const double t = now();
    std::vector<waiter> still;
    for (const waiter& w : waiting)
        if (all || t - w.since > heldfor)
            MHD_resume_connection(w.c);
        else
            still.push_back(w);
    waiting = still;
}

reply teacherrequest(const std::string& method, const std::string& url, const std::string& body)
{
    (void)body;
    if (method == "GET" && url == "/api/teacher/journal") {
        reply r;
        r.type = "text/csv; charset=utf-8";
        r.body = readfile(journalname);
        return r;
    }
    return refusal(404, "no such request");
}
