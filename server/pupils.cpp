// The pupils: the class's roster.txt, signing in with a name (and its PIN
// when the roster gives one), the session keys handed out, and the buckets
// that slow a page asking too fast.
#include "platform/common/door.h"
#include "platform/platform.h"
#include "quorvel/journal/journal.h"
#include "server/serve.h"

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>

namespace {

// Guarded by served, as are the buckets. Held in memory alone, so a restart of the server ends
// every session.
std::map<std::string, std::string> sessions;  // key: player

// An allowance of requests: it starts full at 40, allowed() takes one for each request it grants,
// and time puts back 20 a second up to 40 again.
struct bucket {
    double tokens = 40;
    double at = 0;  // seconds
};
std::map<std::string, bucket> buckets;
const double fill = 20, full = 40;

// The steady clock, since a change of the machine's time must not fill or starve a bucket.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Only A to Z change; the bytes of accented letters stay as they are, so those must match exactly
// when names are compared.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// What counts as a PIN in the roster: 1 to 12 digits. A longer number stays part of the name.
bool digits(const std::string& s)
{
    if (s.empty() || s.size() > 12)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

// False only when roster.txt cannot be opened, which signin() takes as a class without a list. A
// file without names still gives true, and then no name is let in.
bool readroster(std::vector<rostered>& out)
{
    out.clear();
    const int f = pf_open("roster.txt", pf_read);
    if (f < 0)
        return false;
    std::string text(64 * 1024, '\0');
    const int32_t n = pf_readblock(f, text.data(), int32_t(text.size()));
    pf_close(f);
    text.resize(n > 0 ? size_t(n) : 0);
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        std::string line = text.substr(from, to - from);
        from = to + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        rostered p;
        // The clock last, the PIN before it: "Ann Smith 4821 untimed".
        size_t blank = line.find_last_of(" \t");
        if (blank != std::string::npos && door_pace(line.substr(blank + 1)) >= 0) {
            p.time = line.substr(blank + 1);
            line.resize(blank);
            // Looked for again, as the line now ends before the clock and the old blank lies past
            // its end.
            blank = line.find_last_of(" \t");
        }
        if (blank != std::string::npos && digits(line.substr(blank + 1))) {
            p.pin = line.substr(blank + 1);
            line.resize(blank);
        }
        p.name = playername(line);
        if (!p.name.empty())
            out.push_back(p);
    }
    return true;
}

reply rosterreply()
{
    std::vector<rostered> roster;
    nlohmann::json j;
    j["roster"] = readroster(roster);
    const classday d = readclassday();
    j["classword"] = d.classword;
    j["lesson"] = d.lesson;
    j["names"] = nlohmann::json::array();
    // Tells the page whether to ask for a PIN, never the PIN itself.
    for (const rostered& p : roster)
        j["names"].push_back({{"name", p.name}, {"pin", !p.pin.empty()}});
    return answer(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

reply signin(const std::string& body, const std::string& client)
{
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("player") || !j["player"].is_string())
        return refusal(400, "a sign-in is {\"player\": NAME, \"pin\": PIN}");
    const std::string given = j["player"].get<std::string>();
    const std::string pin = j.contains("pin") && j["pin"].is_string() ? j["pin"].get<std::string>() : "";
    std::string name = playername(given);
    if (name.empty() || given.size() > 200)
        return refusal(400, "a name is wanted");
    // Guessing a PIN takes as long as asking too fast allows.
    if (!allowed("signin " + client + " " + lower(name)))
        return refusal(429, "too many sign-ins: wait a moment");
    std::vector<rostered> roster;
    std::string time;
    if (readroster(roster)) {
        const rostered* found = nullptr;
        // Case is ignored, and without a break the last of two lines with the same name wins, with
        // its PIN and clock.
        for (const rostered& p : roster)
            if (lower(p.name) == lower(name))
                found = &p;
        if (!found)
            return refusal(403, "that name is not on the class's list");
        // A name without a PIN in the roster has an empty one, which a sign-in that sends none
        // matches.
        if (found->pin != pin)
            return refusal(403, "the PIN is not that name's");
        // The roster's spelling goes into the session, so "ann smith" and "Ann Smith" are one
        // pupil.
        name = found->name;
        time = found->time;
    }
    const std::string key = randomkey();
    // Taken only now: allowed() locks the same mutex, which a thread cannot lock twice.
    std::lock_guard<std::mutex> hold(served);
    if (sessions.size() > 100000)
        sessions.clear();  // keys of pages long gone; those still open sign in again
    sessions[key] = name;
    return answer(nlohmann::json({{"key", key}, {"player", name}, {"time", time}}).dump());
}

// Empty for an unknown key. The name is copied while the lock is held, as another thread may clear
// the map.
std::string sessionplayer(const std::string& key)
{
    std::lock_guard<std::mutex> hold(served);
    const auto at = sessions.find(key);
    return at == sessions.end() ? "" : at->second;
}

// Takes served itself, so the caller must not hold it.
bool allowed(const std::string& key)
{
    const double t = now();
    std::lock_guard<std::mutex> hold(served);
    if (buckets.size() > 100000)
        buckets.clear();
    bucket& b = buckets[key];
    if (b.at == 0)
        b.at = t;
    // With 0.5 tokens left, a quarter of a second adds 5 and makes 5.5; after a long rest the sum
    // stops at 40. A refused request takes nothing.
    b.tokens = std::min(full, b.tokens + (t - b.at) * fill);
    b.at = t;
    if (b.tokens < 1)
        return false;
    b.tokens -= 1;
    return true;
}
