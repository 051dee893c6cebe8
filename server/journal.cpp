// The pupils' journal lines into the class journal QUORVEL.CSV: each read
// by the journal's own reader, refused unless it is the signed-in pupil's,
// written again by the game's own writer, and stored once by its key
// (player, game, problem) however often a page sends it.
#include "quorvel/journal/journal.h"
#include "platform/platform.h"
#include "server/serve.h"
#include "stats/stats.h"

#include <nlohmann/json.hpp>

namespace {

// The keys of the lines the class journal holds.
linekeys held;

const size_t maxlines = 200, maxrow = 2048;

}  // namespace

void readjournalkeys()
{
    jbook counts;
    jeach(journalname, counts, [](jline& l) { addkey(held, l); });
}

reply takelines(const std::string& player, const std::string& body)
{
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("lines") || !j["lines"].is_array())
        return refusal(400, "journal lines are {\"lines\": [LINE...]}");
    const nlohmann::json& rows = j["lines"];
    if (rows.size() > maxlines)
        return refusal(413, "at most 200 lines at once");
    std::lock_guard<std::mutex> hold(served);
    std::vector<jline> fresh;
    linekeys batch;  // of this request's lines
    int32_t doubles = 0;
    for (size_t k = 0; k < rows.size(); k++) {
        if (!rows[k].is_string())
            return refusal(400, "line " + std::to_string(k + 1) + " is not a text");
        std::string row = rows[k].get<std::string>();
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r'))
            row.pop_back();
        jline l;
        if (row.size() > maxrow || !jparse(row, l))
            return refusal(400, "line " + std::to_string(k + 1) + " is no journal line");
        if (l.player != player)
            return refusal(403, "line " + std::to_string(k + 1) + " is not " + player + "'s");
        if (haskey(held, l) || !addkey(batch, l))
            doubles++;
        else
            fresh.push_back(l);
    }
    std::string out;
    for (const jline& l : fresh)
        out += jrow(l);
    if (!out.empty() && pf_appendfile(journalname, out.data(), int32_t(out.size()), journalhead, journalmend) != 0)
        return refusal(503, "the class journal cannot be written now: the page sends again later");
    for (const jline& l : fresh) {
        addkey(held, l);
        tellteacher(nlohmann::json({{"type", "line"},
                                    {"player", l.player},
                                    {"time", l.time},
                                    {"game", l.game},
                                    {"mode", l.mode},
                                    {"problem", l.problem},
                                    {"kind", l.kind},
                                    {"question", l.question},
                                    {"answer", l.answer},
                                    {"typed", l.typed},
                                    {"ticks", l.ticks},
                                    {"seconds", tenths(l.ticks)},
                                    {"right", l.right},
                                    {"score", l.score}})
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return answer(nlohmann::json({{"stored", fresh.size()}, {"held", doubles}}).dump());
}
