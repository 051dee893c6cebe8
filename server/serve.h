// quorvel-serve, the program of `zindrako serve`: the browser build served
// to the pupils of a class and their answers and scores kept in the data
// directory, the class folder, by the game's own file procedures and under
// its locks; the teacher's page fed as they come. Every request is hostile
// ground: bounded, checked and answered in one line when refused.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// What a request handler answers: a status, a type and the body.
struct reply {
    unsigned status = 200;
    std::string type = "application/json";
    std::string body;
    std::string filename;  // a download's name, when it is one
};

// A refusal: the status and one line saying why, as JSON {"error": why}.
reply refusal(unsigned status, const std::string& why);
// A JSON object's text as the answer.
reply answer(const std::string& json);

// Everything below is guarded by this one lock: the handlers of the
// server's threads take it while they read or change what they share.
extern std::mutex served;

// ---- the settings of the run (main.cpp) -------------------------------------

extern std::string sitedir;   // the browser build, real path
extern std::string fontsdir;  // the font pair and the installed lessons/
extern std::string replayer;  // the replay program, quorvel-replay
extern std::string teachertoken;

// A random key of 32 hex digits.
std::string randomkey();

// ---- pupils (pupils.cpp) -----------------------------------------------------

// The roster as roster.txt of the class folder has it: a name a line,
// optionally followed by a PIN of digits and by the pupil's clock
// ("untimed" or xN, as --untimed and --time take it); none when the file
// is missing (then any name signs in).
struct rostered {
    std::string name;
    std::string pin;
    std::string time;  // "untimed", "x2" to "x10", or empty: the game's own
};
bool readroster(std::vector<rostered>& out);

// /api/roster: the names, and which ask for a PIN.
reply rosterreply();
// /api/signin {"player", "pin"}: a session key for the player.
reply signin(const std::string& body, const std::string& client);
// The player whose session the key is; empty when none is.
std::string sessionplayer(const std::string& key);
// Whether one more request of this key (a session's, a client's) may be
// taken now: each key has a bucket of 40 that fills 20 a second.
bool allowed(const std::string& key);

// ---- the journal (journal.cpp) ----------------------------------------------

// Reads the keys of the lines the class journal holds, at start.
void readjournalkeys();
// /api/journal {"lines": [row...]} of the player signed in: each row as the
// game wrote it, stored once by its key (player, game, problem).
reply takelines(const std::string& player, const std::string& body);

// ---- replays (replay.cpp) ---------------------------------------------------

// What the game's own replay made of a session's recording: the options of
// its first line (only those that shape a session, each checked), its exit
// status (-1 when it could not run or took too long), and the score file
// and the journal it left in its scratch folder.
struct replayed {
    std::vector<std::string> options;
    int status = -1;
    std::string scores, journal;
};
// Replays `player`'s recording in a scratch folder whose score file is
// `base` (none when empty), at most 10 seconds, one at a time for each
// player and six at once; false with the refusal to answer when it is no
// recording of the player's session (400) or cannot be replayed now (429,
// 503: the page sends again later).
bool replaysession(const std::string& player, const std::string& recording, const std::string& base, replayed& out,
                   reply& refused);

// ---- scores (scores.cpp) -----------------------------------------------------

// /api/score {"recording", "base", "mode", "score"} of the player signed in:
// the session replayed from the score file it began with; its new entries
// are placed in the class's score file when one of them is the score
// claimed.
reply takescore(const std::string& player, const std::string& body);
// The class score file's bytes, read under its lock (empty tables when it
// is missing).
std::string classscores();

// ---- the challenge (challenge.cpp) -------------------------------------------

// Reads the challenges verified (challenges.csv of the class folder), at start.
void readchallenges();
// /api/challenge {"recording", "line"} of the player signed in: the
// challenge's recording replayed, and the game of the line verified when
// the replay gives the answers the class journal holds of it.
reply takechallenge(const std::string& player, const std::string& body);
// Whether the served class's ranking counts the challenge game: verified,
// and its lines add up as they did then.
struct playedgame;
bool trustedchallenge(const playedgame& g);

// ---- lessons (lessons.cpp) ----------------------------------------------------

// The lessons that may be set for the day: the site's installed ones
// (lessons/*.txt) and the uploaded ones of the class folder; whether `name`
// is one; the uploaded ones alone.
std::vector<std::string> lessons();
bool lessonnamed(const std::string& name);
std::vector<std::string> uploadedlessons();
// The most bytes of a lesson uploaded.
const size_t lessonupload = 64 * 1024;
// The name an uploaded lesson is kept under: lesson-, the letters and
// digits of the file's name `given` (any folder left out), .txt.
std::string lessonname(const std::string& given);
// /api/teacher/lesson?name=FILE: the lesson file's bytes, read by the
// game's own lesson reader (400 with its line and fault when it does not
// read), kept in the class folder; its name, as the day is set with.
reply takelesson(const std::string& given, const std::string& body);
// The bytes of the uploaded lesson `name`; false when there is none.
bool uploadedlesson(const std::string& name, std::string& bytes);

// ---- the teacher (teacher.cpp) ----------------------------------------------

// Tells the teacher's pages of an event (a JSON object): every long poll
// that waits is answered.
void tellteacher(const std::string& json);
// The class report for the teacher's page (JSON), and as the report's own
// page (HTML) (report.cpp).
std::string reportjson();
std::string reportpage();
// Ticks as seconds to a tenth, as the teacher's page shows every time.
double tenths(double ticks);
// The class word and the lesson of the day the teacher set (class.txt of
// the class folder), which every pupil's page is told.
struct classday {
    std::string classword, lesson;
};
classday readclassday();
// The teacher's requests under /api/teacher/ but the events.
reply teacherrequest(const std::string& method, const std::string& url, const std::string& body);
