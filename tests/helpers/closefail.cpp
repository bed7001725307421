// closefail: runs a command whose close of standard output fails with
// EIO, as a close on NFS or under a quota does when the data it flushes
// no longer fits. Every other call goes through. The failure is made by a
// seccomp filter, so it holds for any program, static or not.
//
//   closefail COMMAND [ARG...]
//
// Where the kernel or the processor allows no such filter, it says so and
// exits with 77, for the test to skip the case.
#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#if defined(__linux__) && defined(__x86_64__)
#define ARCH AUDIT_ARCH_X86_64
#elif defined(__linux__) && defined(__aarch64__)
#define ARCH AUDIT_ARCH_AARCH64
#endif

static int unable(const char *why)
{
	fprintf(stderr, "closefail: %s\n", why);
	return 77;
}

int main(int argc, char **argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: closefail COMMAND [ARG...]\n");
		return 2;
	}
#ifdef ARCH
	struct sock_filter code[] = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	struct sock_fprog prog = {sizeof code / sizeof code[0], code};
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
		return unable(strerror(errno));
	if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
		return unable(strerror(errno));
	execvp(argv[1], argv + 1);
	perror(argv[1]);
	return 127;
#else
	(void)argv;
	return unable("no seccomp filter for this system here");
#endif
}
