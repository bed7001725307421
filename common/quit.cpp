#include "io.h"

#include <stdlib.h>

// Kept apart so that a test harness can end a run its own way.
void quit(int status)
{
	exit(status);
}
