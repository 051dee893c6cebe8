#include "platform/platform.h"
#include "quorvel/shell/shell.h"

int main(int argc, char** argv)
{
    pf_init(argc, argv);
    Quorvel();
    return 0;
}
