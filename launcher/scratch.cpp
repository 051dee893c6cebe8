// What a replay's scratch copy holds of the data directory, and what is
// told of a journal too long to copy whole.
#include "launcher/launcher.h"
#include "platform/common/door.h"
#include "quorvel/hiscore/hsclayout.h"

#include <cstdio>

const launch_replayfile launch_replayfiles[2] = {
    {"QUORVEL.HSC", hsc_size, false},
    {"QUORVEL.CSV", int64_t(64) << 20, true},
};

void launch_toldcut(const launch_replayfile& f, const std::string& data, int64_t size, bool kept)
{
    const long long mb = static_cast<long long>(size >> 20), most = static_cast<long long>(f.most >> 20);
    if (kept)
        std::fprintf(stderr, "%s: the scratch copy holds the last %lld MB of %s/%s, of %lld MB\n", door.name.c_str(),
                     most, data.c_str(), f.name, mb);
    else
        std::fprintf(stderr, "%s: the scratch copy leaves out %s/%s, of %lld MB: no line ends in its last %lld MB\n",
                     door.name.c_str(), data.c_str(), f.name, mb, most);
}
