// libFuzzer harness shared by both filters: runs the real program in this
// process on each input, once on each SIMD implementation that the
// processor runs (chosen with CLAUSE_SIMD, as a user would), with standard
// input, output and error on memory files, and stops (so that libFuzzer
// keeps the input) when a run differs from the model in any byte of output
// or error or in its status, or when its output has the wrong shape.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>
#include <string>

#include "harness.h"
#include "io.h"
#include "dispatch.h"

// Says which implementations each input goes through, and which are
// skipped because this processor cannot run them.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	std::string runs, skips;
	for (int i = 0; i < SIMD_COUNT; i++)
		(simdruns(i) ? runs : skips) += std::string(" ") + simdname(i);
	fprintf(stderr, "harness: simd runs:%s; skipped:%s\n", runs.c_str(),
	        skips.empty() ? " -" : skips.c_str());
	return 0;
}

static jmp_buf quitjump;
static int quitstatus;

// The programs end a failed run here instead of in exit().
void quit(int status)
{
	quitstatus = status;
	longjmp(quitjump, 1);
}

static int saved[3], files[3];

static void setup()
{
	for (int fd = 0; fd < 3; fd++) {
		saved[fd] = dup(fd);
		files[fd] = memfd_create("stdio", 0);
		if (saved[fd] < 0 || files[fd] < 0) {
			perror("harness");
			abort();
		}
	}
	__sanitizer_set_report_fd((void *)(intptr_t)saved[2]);
}

static std::string contents(int fd)
{
	std::string s;
	char buf[4096];
	ssize_t n;
	for (off_t at = 0; (n = pread(fd, buf, sizeof buf, at)) > 0; at += n)
		s.append(buf, n);
	return s;
}

static int current;	// the implementation of the run being checked

result run(int simd, int (*prog)(int, char **), int argc, char **argv, const uint8_t *data,
           size_t size)
{
	static bool ready;
	if (!ready) {
		setup();
		ready = true;
	}
	for (int fd = 0; fd < 3; fd++) {
		if (ftruncate(files[fd], 0) != 0 || lseek(files[fd], 0, SEEK_SET) != 0)
			abort();
	}
	if (size && pwrite(files[0], data, size, 0) != (ssize_t)size)
		abort();
	for (int fd = 0; fd < 3; fd++)
		dup2(files[fd], fd);
	current = simd;
	setenv("CLAUSE_SIMD", simdname(simd), 1);

	// Volatile: it is set between setjmp and longjmp.
	volatile int status;
	if (setjmp(quitjump) == 0)
		status = prog(argc, argv);
	else
		status = quitstatus;

	for (int fd = 0; fd < 3; fd++)
		dup2(saved[fd], fd);
	return {contents(files[1]), contents(files[2]), status};
}

void expect(bool ok, const char *what, const result &got, const result &want)
{
	if (ok)
		return;
	fprintf(stderr, "harness: simd %s: %s\n  status %d, want %d\n  stderr \"%s\", want \"%s\"\n",
	        simdname(current), what, got.status, want.status, got.err.c_str(), want.err.c_str());
	fprintf(stderr, "  stdout %zu bytes, want %zu\n", got.out.size(), want.out.size());
	abort();
}

bool literal(const std::string &s, size_t &i)
{
	size_t j = i;
	if (j < s.size() && s[j] == '-')
		j++;
	if (j >= s.size() || s[j] < '1' || s[j] > '9')
		return false;
	while (j < s.size() && s[j] >= '0' && s[j] <= '9')
		j++;
	if (j >= s.size() || s[j] != ' ')
		return false;
	i = j + 1;
	return true;
}
