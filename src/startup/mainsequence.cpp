/*
 * Returns exit code 1 at once, touching no program state.
 */
#include "startup/mainsequence.h"

int Main()
{
    return 1;
}
