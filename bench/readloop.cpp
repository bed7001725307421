// readloop: reads standard input to its end with read(2), in reads of the
// filters' input buffer size, and does nothing with it: the speed that no
// filter which reads its input so can pass.
#include <errno.h>
#include <unistd.h>

#include "buffers.h"

static unsigned char buf[INSIZE];

int main()
{
	ssize_t n;

	while ((n = read(0, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
		;
	return n < 0;
}
