#include "platform/platform.h"
#include "quorvel/drill/drill.h"
#include "quorvel/shell/shell.h"

int main(int argc, char** argv)
{
    drillargs(argc, argv);
    pf_init(argc, argv);
    Quorvel();
    return 0;
}
