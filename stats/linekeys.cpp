// The keys of the journal lines met, held a game at a time: what merges
// downloaded journals into the class report and what stores each pupil's
// line once in the class server, both by the key a line is named by
// (player, game, mode and problem).
#include "stats/stats.h"

namespace {
// The problems of a key's block: its first, and which of the 64 it holds.
uint32_t blockof(int32_t problem) { return uint32_t((int64_t(problem) - INT32_MIN) >> 6); }
uint64_t bitof(int32_t problem) { return uint64_t(1) << ((int64_t(problem) - INT32_MIN) & 63); }

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 33);
}

size_t slotof(const linekeys& k, uint64_t begun, uint32_t who, uint32_t block)
{
    const size_t mask = k.slots.size() - 1;
    for (size_t i = mix(begun ^ mix((uint64_t(who) << 32) | block)) & mask;; i = (i + 1) & mask) {
        const linekeys::held& h = k.slots[i];
        if (h.who == 0 || (h.who == who && h.begun == begun && h.block == block))
            return i;
    }
}

// The player and mode of a line as one text: the player's length in a
// byte (the reader keeps a player within jplayermax), then both.
std::string whoof(const jline& l)
{
    const std::string player = l.player.substr(0, 255);
    return char(player.size()) + player + l.mode;
}
}  // namespace

bool haskey(const linekeys& k, const jline& l)
{
    const auto who = k.whos.find(whoof(l));
    if (who == k.whos.end() || k.slots.empty())
        return false;
    const linekeys::held& h = k.slots[slotof(k, packtime(l.game), who->second, blockof(l.problem))];
    return h.who != 0 && (h.bits & bitof(l.problem)) != 0;
}

bool addkey(linekeys& k, const jline& l)
{
    const uint32_t who = k.whos.try_emplace(whoof(l), uint32_t(k.whos.size() + 1)).first->second;
    if (k.slots.empty())
        k.slots.resize(16);
    const uint64_t begun = packtime(l.game);
    const uint32_t block = blockof(l.problem);
    linekeys::held& h = k.slots[slotof(k, begun, who, block)];
    const uint64_t bit = bitof(l.problem);
    if (h.who != 0 && (h.bits & bit))
        return false;
    if (h.who == 0) {
        h = {begun, 0, who, block};
        k.used++;
    }
    h.bits |= bit;
    if (k.used * 4 >= k.slots.size() * 3) {  // three quarters taken: twice the slots
        std::vector<linekeys::held> old(k.slots.size() * 2);
        old.swap(k.slots);
        for (const linekeys::held& o : old)
            if (o.who)
                k.slots[slotof(k, o.begun, o.who, o.block)] = o;
    }
    return true;
}
