#include "io.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#endif

static unsigned char inbuf[INSIZE + SLACK];
const unsigned char *inpos;
const unsigned char *inend;
static bool ineof;

unsigned char outbuf[OUTSIZE + SLACK];
unsigned char *outpos;

// Larger pipes mean fewer, longer reads and writes on each side of a
// pipeline. Not every kernel or descriptor allows it, and nothing depends
// on it.
static void widenpipe(int fd)
{
#ifdef F_SETPIPE_SZ
	(void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
	(void)fd;
#endif
}

// Windows reads and writes text by default: "\r\n" becomes "\n" and back,
// and a ^Z ends the input. The filters move bytes as they are.
static void binarymode(int fd)
{
#ifdef _WIN32
	(void)_setmode(fd, _O_BINARY);
#else
	(void)fd;
#endif
}

void ioinit()
{
	inpos = inend = inbuf;
	inbuf[0] = 0;
	ineof = false;
	outpos = outbuf;
	widenpipe(0);
	widenpipe(1);
	for (int fd = 0; fd <= 2; fd++)
		binarymode(fd);
}

// Whether a failed read or write may be tried again: after a signal, or on
// a descriptor that another process sharing it made non-blocking, which
// says "not yet" rather than "never" (then wait until it is ready). On
// Windows neither happens to these descriptors: a failure is final.
#ifdef _WIN32
enum { POLLIN, POLLOUT };
static bool retry(int, short)
{
	return false;
}
#else
static bool retry(int fd, short events)
{
	if (errno == EINTR)
		return true;
	if (errno != EAGAIN && errno != EWOULDBLOCK)
		return false;
	struct pollfd p = {fd, events, 0};
	return poll(&p, 1, -1) >= 0 || errno == EINTR;
}
#endif

// Called when the buffer is used up, and by a window that wants more than
// the buffer still holds: the bytes not yet read move to the front, and one
// read fills the rest. A read error (standard input closed, or a
// directory) ends the input like the end of a file does; the end of input
// is kept, so a terminal is not asked again after end-of-file.
bool refill()
{
	size_t kept = inend - inpos;
	ssize_t n;

	if (ineof)
		return false;
	memmove(inbuf, inpos, kept);
	do
		n = read(0, inbuf + kept, INSIZE - kept);
	while (n < 0 && retry(0, POLLIN));
	if (n <= 0) {
		ineof = true;
		n = 0;
	}
	inbuf[kept + n] = 0;
	inpos = inbuf;
	inend = inbuf + kept + n;
	return n > 0;
}

[[noreturn]] static void die(const char *msg)
{
	(void)!write(2, msg, strlen(msg));
	quit(255);
}

void outflush()
{
	const unsigned char *p = outbuf;

	while (p < outpos) {
		ssize_t n = write(1, p, outpos - p);
		if (n < 0 && retry(1, POLLOUT))
			continue;
		if (n <= 0)
			die("Write error\n");
		p += n;
	}
	outpos = outbuf;
}

// Some file systems (NFS, a quota) report a failed write only when the
// file is closed, so the end of the output is its close, after the last
// flush. Standard output that was never open has had nothing written to
// it, or a write would have failed already. Each program ends with this
// one call: with a flush and a close to call after the loop, GCC 12 no
// longer carried what the plain step knows of the clause just ended over
// clausewrap's loop, and tested it again (7 instructions a clause).
void outclose()
{
	outflush();
	if (close(1) != 0 && errno != EBADF)
		die("Write error\n");
}

// Everything converted so far is delivered before the message.
void badinput()
{
	outflush();
	die("Bad input\n");
}

// The plain way: digits from the right into a scratch field.
void putint(int64_t v)
{
	char digits[20];	// "-9223372036854775808"
	char *p = digits + sizeof digits;
	uint64_t u = v < 0 ? 0u - (uint64_t)v : (uint64_t)v;

	do
		*--p = (char)('0' + u % 10);
	while (u /= 10);
	if (v < 0)
		*--p = '-';
	outroom(sizeof digits);
	memcpy(outpos, p, digits + sizeof digits - p);
	outpos += digits + sizeof digits - p;
}
