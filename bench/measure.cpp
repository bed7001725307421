// measure: runs a command with standard input and output redirected and
// prints its wall time in seconds, its peak resident memory in KiB and its
// exit status.
//
//   measure IN OUT COMMAND [ARG...]
//
// IN and OUT are file names; "-" keeps the descriptor measure was given.
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <string.h>

static void redirect(const char *path, int fd, int flags)
{
	if (!strcmp(path, "-"))
		return;
	int f = open(path, flags, 0644);
	if (f < 0 || dup2(f, fd) < 0) {
		perror(path);
		_exit(127);
	}
	close(f);
}

int main(int argc, char **argv)
{
	if (argc < 4) {
		fprintf(stderr, "usage: measure IN OUT COMMAND [ARG...]\n");
		return 2;
	}
	struct timespec t0, t1;
	clock_gettime(CLOCK_MONOTONIC, &t0);
	pid_t pid = fork();
	if (pid == 0) {
		redirect(argv[1], 0, O_RDONLY);
		redirect(argv[2], 1, O_WRONLY | O_CREAT | O_TRUNC);
		execvp(argv[3], argv + 3);
		perror(argv[3]);
		_exit(127);
	}
	int status;
	struct rusage ru;
	if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) {
		perror("measure");
		return 2;
	}
	clock_gettime(CLOCK_MONOTONIC, &t1);
	double secs = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
	int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	printf("%.6f %ld %d\n", secs, ru.ru_maxrss, code);
	return 0;
}
