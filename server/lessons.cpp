// The lessons a teacher can set for the day: the site's installed ones
// (lessons/*.txt) and those the teacher uploaded, each checked by the
// game's own lesson reader and kept in the class folder under a name the
// server makes of the letters and digits of the file's name,
// lesson-NAME.txt, never a path of the request's. The pupils' pages fetch
// an uploaded one where they fetch an installed one, at lessons/NAME.
#include "platform/platform.h"
#include "server/lessonread.h"
#include "server/serve.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace {

const char uploadhead[] = "lesson-";
const size_t slugmost = 40;  // letters of the name kept

bool endsin(const std::string& s, const std::string& end)
{
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A name of an uploaded lesson: lesson-, lower-case letters, digits and
// single dashes, .txt.
bool uploadname(const std::string& name)
{
    if (name.rfind(uploadhead, 0) != 0 || !endsin(name, ".txt") || name.size() > 60)
        return false;
    const std::string slug = name.substr(sizeof uploadhead - 1, name.size() - 4 - (sizeof uploadhead - 1));
    if (slug.empty() || slug.front() == '-' || slug.back() == '-')
        return false;
    for (size_t k = 0; k < slug.size(); k++)
        if (!((slug[k] >= 'a' && slug[k] <= 'z') || (slug[k] >= '0' && slug[k] <= '9') ||
              (slug[k] == '-' && slug[k - 1] != '-')))
            return false;
    return true;
}

std::vector<std::string> txtfiles(const std::string& folder, bool uploaded)
{
    std::vector<std::string> out;
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(folder, e)) {
        const std::string name = f.path().filename().string();
        if (uploaded ? uploadname(name) : f.is_regular_file(e) && endsin(name, ".txt") && name[0] != '.')
            out.push_back(name);
    }
    return out;
}

std::vector<std::string> installed() { return txtfiles(sitedir + "/lessons", false); }

}  // namespace

std::vector<std::string> lessons()
{
    std::vector<std::string> out = installed(), up = uploadedlessons();
    out.insert(out.end(), up.begin(), up.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> uploadedlessons()
{
    std::vector<std::string> out = txtfiles(".", true);
    std::sort(out.begin(), out.end());
    return out;
}

bool lessonnamed(const std::string& name)
{
    const std::vector<std::string> all = lessons();
    return std::find(all.begin(), all.end(), name) != all.end();
}

std::string lessonname(const std::string& given)
{
    const size_t folder = given.find_last_of("/\\");
    std::string base = folder == std::string::npos ? given : given.substr(folder + 1);
    if (endsin(base, ".txt") || endsin(base, ".TXT"))
        base.resize(base.size() - 4);
    std::string slug;
    for (char c : base) {
        const char l = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9'))
            slug += l;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        if (slug.size() >= slugmost)
            break;
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return uploadhead + (slug.empty() ? std::string("uploaded") : slug) + ".txt";
}

reply takelesson(const std::string& given, const std::string& body)
{
    int32_t problems = 0;
    std::string why;
    if (!readslesson(body, problems, why))
        return refusal(400, "not a lesson the game can read: " + why);
    std::string name = lessonname(given);
    const std::vector<std::string> site = installed();
    for (int n = 2; std::find(site.begin(), site.end(), name) != site.end(); n++)
        name = name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".txt";
    {
        std::lock_guard<std::mutex> hold(served);
        if (pf_replacefile(name.c_str(), body.data(), int32_t(body.size())) != 0)
            return refusal(503, name + " cannot be written in the class folder");
    }
    return answer(nlohmann::json({{"lesson", name}, {"problems", problems}}).dump());
}

bool uploadedlesson(const std::string& name, std::string& bytes)
{
    if (!uploadname(name))
        return false;
    const int f = pf_open(name.c_str(), pf_read);
    if (f < 0)
        return false;
    const int32_t size = pf_filesize(f);
    bytes.assign(size_t(size > 0 && size <= int32_t(lessonupload) ? size : 0), '\0');
    const bool whole = size >= 0 && size <= int32_t(lessonupload) && pf_readblock(f, bytes.data(), size) == size;
    pf_close(f);
    return whole;
}
