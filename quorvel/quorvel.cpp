// The main program: start-up, the menu loop, shutdown.
#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/game/state.h"
#include "quorvel/hiscore/hiscore.h"
#include "quorvel/journal/journal.h"
#include "quorvel/shell/shell.h"
#include "units/vga/vga.h"

namespace {
bool ticking = false;
}

// The one way out once the program runs: the menu's end, a closed window
// and the end of a replay script all come here.
void shutdown(int status)
{
    closefont(0);
    if (ticking) {
        pf_tickstop();
        ticking = false;
    }
    setgmode(3);
    pf_exit(status);
}

void Quorvel()
{
    cleanupvga();
    if (initfont("QUORFONT", 0) != 0) {
        pf_writeln("Font is depenetrated. Egglamer!!");
        pf_exit(1);
    }
    whoplays(givenplayer);
    jstart();
    pace = pf_pace();
    if (!drilling && !challenging && pace == 1)
        loadhi();  // a drill, a challenge and a game at another pace never open the score file
    setgmode(19);
    for (uint8_t i = 0; i < 4; i++)
        setfontcol(i, fontgreys[i]);
    pf_setquit(shutdown);
    pf_tickstart(newhandler);
    ticking = true;
    pf_randomize(pf_timeofday());
    clr(0);
    if (drilling)
        drill();
    else if (challenging)
        challenge();
    else
        menuloop();
    shutdown(0);
}
