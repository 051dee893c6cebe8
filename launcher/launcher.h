// What the launcher's files share.
#pragma once

#include <string>

// Makes the data directory and those above it that are missing (each one
// made in a folder a group shares is the group's to write as well), after
// root's rule; ends the process with status 1 when it cannot be written.
void makedata(const std::string& dir);

// A new scratch directory holding a copy of the files of the data
// directory that a replay reads, each within its bound (regular files
// only, never followed links): where a replay plays, so that it never
// touches a player's scores or journal. Ends the process with status 1,
// leaving nothing, when it cannot be made.
std::string scratchcopy(const std::string& data);

// Removes a scratch copy again, all it holds and the directory.
void dropscratch(const std::string& dir);
