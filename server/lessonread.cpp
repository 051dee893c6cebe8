// The game's own lesson reader for the server, in a file of its own: the
// game's headers and the server's serve.h, whose answer() would hide the
// game's struct answer, are never included together.
#include "server/lessonread.h"
#include "quorvel/drill/drill.h"

bool readslesson(const std::string& text, int32_t& problems, std::string& why)
{
    lesson l;
    int32_t line = 0;
    if (!parselesson(text, l, line, why)) {
        why = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + why;
        return false;
    }
    problems = l.count;
    return true;
}
