// The stats program's own options, beside door's: what quorvel-stats and
// zindrako stats and class take of the figures and the report. door's
// steps read them (door_read with statsoptions); zindrako reads them too,
// to refuse a line before anything runs and to hand them on.
#pragma once

#include "platform/common/door.h"

#include <string>
#include <vector>

struct stats_line {
    bool last = false;                  // --last
    std::string plot;                   // --plot FILE.png, absolute
    std::string csv;                    // --csv tables|journal
    bool all = false;                   // --all
    bool ascsv = false;                 // class --csv
    std::string html;                   // class --html FILE, absolute
    std::vector<std::string> journals;  // class --journal FILE..., absolute
};

// The options read, by door_read(..., &statsoptions).
extern stats_line statsline;

extern const door_own statsoptions;
