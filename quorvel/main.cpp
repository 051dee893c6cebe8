/*
 * Starts the platform with the command line, then runs the game.
 */
#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/shell/shell.h"

int main(int argc, char** argv)
{
    pf_init(argc, argv);
    drillstart();
    Quorvel();
    return 0;
}
