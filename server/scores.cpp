// Scores the server can trust: a finished game's entry is placed in the
// class score file only when the game's own code, replaying the page's
// recording of the session in a scratch folder of its own, gives it. The
// scratch folder starts with the score file the session began with, so that
// the replay asks for a name where the page did; what the replay adds to it
// are the session's entries, placed by the game's rule for entries of
// another copy (takehi), never twice.
#include "platform/platform.h"
#include "quorvel/hiscore/hiscore.h"
#include "server/serve.h"

#include <climits>
#include <gnutls/gnutls.h>
#include <map>
#include <nlohmann/json.hpp>

namespace {

const char* const hifile = "QUORVEL.HSC";
const int32_t hisize = hsc_size, entrysize = hsc_entrysize, tablesize = hsc_tablesize;

struct entry {
    uint8_t mode;
    std::string bytes;  // its 43 bytes
};

int32_t scoreof(const std::string& e)
{
    return int32_t(uint32_t(uint8_t(e[32])) << 24 | uint32_t(uint8_t(e[33])) << 16 | uint32_t(uint8_t(e[34])) << 8 |
                   uint32_t(uint8_t(e[35])));
}

// The entries of `after` that `before` does not hold (as many times as
// `after` holds them more often).
std::vector<entry> added(const std::string& before, const std::string& after)
{
    std::vector<entry> out;
    for (uint8_t m = 0; m < hsc_tables; m++) {
        std::map<std::string, int> had;
        for (int32_t k = 0; k < hsc_entries; k++)
            had[before.substr(size_t(m * tablesize + k * entrysize), entrysize)]++;
        for (int32_t k = 0; k < hsc_entries; k++) {
            const std::string e = after.substr(size_t(m * tablesize + k * entrysize), entrysize);
            if (e == std::string(entrysize, '\0'))
                continue;
            if (had[e] > 0)
                had[e]--;
            else
                out.push_back({m, e});
        }
    }
    return out;
}

// The class's score file as it is now; empty tables when it is missing.
std::string readclass()
{
    std::string bytes(size_t(hisize), '\0');
    const int f = pf_open(hifile, pf_read);
    if (f >= 0) {
        if (pf_readblock(f, bytes.data(), hisize) != hisize)
            bytes.assign(size_t(hisize), '\0');
        pf_close(f);
    }
    return bytes;
}

// Places the entries in the class's score file under its lock, through the
// score image; how many were placed, or -1 when the file could not be
// written.
int placeclass(const std::vector<entry>& entries)
{
    const int lock = pf_lock(hifile);
    if (lock < 0)
        return -1;
    const std::string now = readclass();
    for (int32_t k = 0; k < hisize; k++)
        hiwrite(uint16_t(k), uint8_t(now[size_t(k)]));
    int placed = 0;
    for (const entry& e : entries)
        placed += takehi(e.mode, reinterpret_cast<const uint8_t*>(e.bytes.data())) < hsc_entries;
    int result = placed;
    if (placed) {
        std::string out(size_t(hisize), '\0');
        for (int32_t k = 0; k < hisize; k++)
            out[size_t(k)] = char(hiread(uint16_t(k)));
        if (pf_replacefile(hifile, out.data(), hisize) != 0)
            result = -1;
    }
    pf_unlock(lock);
    return result;
}

bool frombase64(const std::string& text, std::string& out)
{
    gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), unsigned(text.size())};
    gnutls_datum_t got{nullptr, 0};
    if (gnutls_base64_decode2(&in, &got) != 0)
        return false;
    out.assign(reinterpret_cast<char*>(got.data), got.size);
    gnutls_free(got.data);
    return true;
}

}  // namespace

std::string classscores() { return readclass(); }

reply takescore(const std::string& player, const std::string& body)
{
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("recording") || !j["recording"].is_string() ||
        !j.contains("mode") || !j["mode"].is_number_integer() || !j.contains("score") ||
        !j["score"].is_number_integer())
        return refusal(400, "a score is {\"recording\", \"base\", \"mode\", \"score\"}");
    const std::string recording = j["recording"].get<std::string>();
    const int64_t mode = j["mode"].get<int64_t>(), score = j["score"].get<int64_t>();
    if (mode < 0 || mode >= hsc_tables || score < INT32_MIN || score > INT32_MAX)
        return refusal(400, "no such table or score");
    std::string base(size_t(hisize), '\0');
    if (j.contains("base") &&
        (!j["base"].is_string() || !frombase64(j["base"].get<std::string>(), base) || base.size() != size_t(hisize)))
        return refusal(400, "the base is a score file of " + std::to_string(hisize) + " bytes, in base64");
    replayed r;
    reply refused;
    if (!replaysession(player, recording, base, r, refused))
        return refused;
    std::vector<entry> fresh;
    if (r.scores.size() == size_t(hisize))
        fresh = added(base, r.scores);
    const int status = r.status;
    if (status < 0 && fresh.empty())
        return refusal(503, "the replay could not run: the page sends again later");
    bool claimed = false;
    for (const entry& e : fresh)
        claimed = claimed || (e.mode == mode && scoreof(e.bytes) == score);
    if (!claimed) {
        tellteacher(nlohmann::json({{"type", "refused"}, {"player", player}, {"mode", mode}, {"score", score}})
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return refusal(422, "the game's replay of the recording does not give that score");
    }
    int placed;
    {
        std::lock_guard<std::mutex> hold(served);  // the score image is one
        placed = placeclass(fresh);
    }
    if (placed < 0)
        return refusal(503, "the class's score file cannot be written now: the page sends again later");
    if (placed > 0)
        tellteacher(nlohmann::json({{"type", "score"}, {"player", player}, {"mode", mode}, {"score", score}}).dump());
    return answer(nlohmann::json({{"placed", placed}}).dump());
}
