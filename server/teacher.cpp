// The teacher's side: the events of the class as they come (an answer, a
// score placed, a score refused), kept for the teacher's pages, which ask
// for those after the last they have and are held until one comes (a long
// poll), and the teacher's downloads.
#include "platform/platform.h"
#include "quorvel/journal/journal.h"
#include "server/http.h"
#include "server/serve.h"

#include <algorithm>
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

classday readclassday()
{
    classday d;
    const std::string text = readfile("class.txt").substr(0, 4096);
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = playername(line.substr(eq + 3));
        if (key == "class")
            d.classword = value;
        else if (key == "lesson" && lessonnamed(value))
            d.lesson = value;
    }
    return d;
}

reply teacherrequest(const std::string& method, const std::string& url, const std::string& body)
{
    reply r;
    if (method == "GET" && url == "/api/teacher/journal") {
        r.type = "text/csv; charset=utf-8";
        r.filename = "QUORVEL.CSV";
        std::lock_guard<std::mutex> hold(served);
        r.body = readfile(journalname);
        return r;
    }
    // The report reads the journal while the pupils' lines are appended:
    // each whole line is read, a line being written is left for the next.
    if (method == "GET" && url == "/api/teacher/report")
        return answer(reportjson());
    if (method == "GET" && url == "/api/teacher/page") {
        r.type = "text/html; charset=utf-8";
        r.filename = "class.html";
        r.body = reportpage();
        return r;
    }
    if (method == "GET" && url == "/api/teacher/day") {
        const classday d = readclassday();
        return answer(nlohmann::json({{"classword", d.classword},
                                      {"lesson", d.lesson},
                                      {"lessons", lessons()},
                                      {"uploaded", uploadedlessons()}})
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (method == "POST" && url == "/api/teacher/day") {
        const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("classword") || !j["classword"].is_string() ||
            !j.contains("lesson") || !j["lesson"].is_string())
            return refusal(400, "the day is {\"classword\": WORD, \"lesson\": NAME}");
        const std::string word = playername(j["classword"].get<std::string>()), lesson = j["lesson"].get<std::string>();
        if (!lesson.empty() && !lessonnamed(lesson))
            return refusal(400, "no such lesson: " + lesson);
        const std::string text = "class = " + word + "\nlesson = " + lesson + "\n";
        {
            std::lock_guard<std::mutex> hold(served);
            if (pf_replacefile("class.txt", text.data(), int32_t(text.size())) != 0)
                return refusal(503, "class.txt cannot be written in the class folder");
        }
        const std::string said = nlohmann::json({{"type", "day"}, {"classword", word}, {"lesson", lesson}})
                                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        tellteacher(said);
        return answer(said);
    }
    return refusal(404, "no such request");
}
