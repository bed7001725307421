// stepcount: runs a command one instruction at a time under ptrace and
// prints how many instructions it ran in user mode. Valgrind hides AVX-512
// from the programs it runs, and a virtual machine may give no hardware
// counters; single steps count what the processor itself ran, exactly, at
// some tens of microseconds an instruction.
//
//   stepcount COMMAND [ARG...]
//
// The command keeps stepcount's standard input, output and error, so the
// count goes elsewhere: to the file that STEPCOUNT_OUT names, as a number
// and a newline, or where that is unset or empty, to standard error as
// "stepcount: N instructions". The exit status is the command's, or 128
// and the signal that killed it; 77 where ptrace is not allowed or on a
// system that stepcount does not know; 125 when stepcount itself fails;
// 126 or 127 when the command cannot be run.
//
// What is counted, from the stop at the exec (before the program's first
// instruction) to the exit:
//  - each step that the processor traps after: one instruction, a syscall
//    instruction included, which the kernel reports as it returns;
//  - the call that ends the program, which never returns to be stepped;
//  - on x86-64, a string instruction with a rep prefix once, though the
//    processor traps after each of its rounds (callgrind counts rounds).
// A stop for a signal runs no instruction: the signal is passed on with
// the next step; where the program has a handler for it the kernel stops
// once more, before the handler's first instruction, and that stop runs
// none either. The command's addresses are not randomized, so that each
// run of it takes the same paths through code that depends on how its
// data is aligned (the C library's string functions): two runs on inputs
// of two sizes differ by what the extra input costs alone. Only the first
// thread is followed.
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <elf.h>
#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

enum { NOTALLOWED = 77, FAILED = 125, CANNOTRUN = 126, NOTFOUND = 127 };

struct trace {
	pid_t pid;
	unsigned long long count;	// instructions run so far
	int pass;			// the signal to deliver with the next step
	int passed;			// the one delivered with the last
	uintptr_t pc;			// where the last counted step stopped
	int status_reg;			// AArch64: see exclusive_failed()
	int failures;
};

static pid_t child = -1;	// killed if stepcount gives up

// The command cannot go on untraced: it is killed (its exit status
// collected, so that none is left behind) before stepcount exits.
[[noreturn]] static void quit(int code)
{
	int status;

	if (child > 0 && kill(child, SIGKILL) == 0)
		(void)waitpid(child, &status, 0);
	exit(code);
}

[[noreturn]] static void die(const char *what)
{
	fprintf(stderr, "stepcount: %s: %s\n", what, strerror(errno));
	quit(FAILED);
}

// Some containers forbid ptrace: a case for skipping, not a failure.
[[noreturn]] static void notallowed(int error)
{
	fprintf(stderr, "stepcount: ptrace is not allowed here: %s\n",
	    strerror(error));
	quit(NOTALLOWED);
}

static int exitcode(int status)
{
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return WEXITSTATUS(status);
}

// In the child, after fork: traced, then the command. What goes wrong here
// is said here, since the parent sees only an exit before any stop.
[[noreturn]] static void run(char **argv)
{
	int persona;

	if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) < 0) {
		fprintf(stderr, "stepcount: ptrace is not allowed here: %s\n",
		    strerror(errno));
		_exit(NOTALLOWED);
	}
	// Randomized addresses change how the C library's string functions
	// meet page ends, and so the count by some instructions from run to
	// run. Where it cannot be turned off (some containers filter what
	// personality may be given), the count is taken all the same.
	if ((persona = personality(0xffffffff)) < 0 ||
	    personality((unsigned long)persona | ADDR_NO_RANDOMIZE) < 0)
		fprintf(stderr, "stepcount: addresses stay randomized: "
		    "personality: %s\n", strerror(errno));
	execvp(argv[0], argv);
	fprintf(stderr, "stepcount: %s: %s\n", argv[0], strerror(errno));
	_exit(errno == ENOENT ? NOTFOUND : CANNOTRUN);
}

// Waits for the stop at the exec, where counting starts. False, with the
// exit code in *code, where the child ended first: the command never ran.
static bool started(pid_t pid, int *code)
{
	int status;

	for (;;) {
		if (waitpid(pid, &status, 0) < 0)
			die("waitpid");
		if (!WIFSTOPPED(status)) {
			*code = exitcode(status);
			return false;
		}
		if (WSTOPSIG(status) == SIGTRAP)
			break;
		// A signal sent before the exec is the command's.
		if (ptrace(PTRACE_CONT, pid, nullptr,
		    (void *)(intptr_t)WSTOPSIG(status)) < 0)
			die("ptrace PTRACE_CONT");
	}
	// EXITKILL: the command dies with stepcount, rather than run on
	// with the trap flag set. TRACEEXEC: an exec of another program
	// stops as an event, not as a SIGTRAP that would be passed on.
	if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
	    (void *)(intptr_t)(PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC)) < 0) {
		if (errno == EPERM)
			notallowed(errno);
		die("ptrace PTRACE_SETOPTIONS");
	}
	return true;
}

// The word at ADDR in the command, or false where it has gone (killed
// meanwhile: the next wait says how).
static bool peek(pid_t pid, uintptr_t addr, unsigned long *word)
{
	long w;

	errno = 0;
	w = ptrace(PTRACE_PEEKTEXT, pid, (void *)addr, nullptr);
	if (w == -1 && errno != 0) {
		if (errno == ESRCH)
			return false;
		die("ptrace PTRACE_PEEKTEXT");
	}
	*word = (unsigned long)w;
	return true;
}

#if defined(__x86_64__)
// The kernel's codes for the trap of a step and for the return of a
// stepped syscall.
static bool stepped(const siginfo_t *si)
{
	return si->si_code == TRAP_TRACE || si->si_code == TRAP_BRKPT;
}

static bool getpc(pid_t pid, uintptr_t *pc)
{
	long w;

	errno = 0;
	w = ptrace(PTRACE_PEEKUSER, pid,
	    (void *)offsetof(struct user, regs.rip), nullptr);
	if (w == -1 && errno != 0) {
		if (errno == ESRCH)
			return false;
		die("ptrace PTRACE_PEEKUSER");
	}
	*pc = (uintptr_t)w;
	return true;
}

static bool prefix(unsigned b)
{
	return b == 0xf0 || b == 0xf2 || b == 0xf3 || b == 0x26 ||
	    b == 0x2e || b == 0x36 || b == 0x3e || b == 0x64 || b == 0x65 ||
	    b == 0x66 || b == 0x67 || (b >= 0x40 && b <= 0x4f);
}

// ins, outs, movs, cmps, stos, lods, scas.
static bool string_op(unsigned b)
{
	return (b >= 0x6c && b <= 0x6f) || (b >= 0xa4 && b <= 0xa7) ||
	    (b >= 0xaa && b <= 0xaf);
}

// Whether the instruction at PC is a string instruction with a rep prefix
// (F3 or F2). Prefixes past the first word do not occur in real code.
static bool rep_string_at(pid_t pid, uintptr_t pc)
{
	unsigned long w;
	bool rep = false;

	if (!peek(pid, pc, &w))
		return false;
	for (int i = 0; i < 8; i++, w >>= 8) {
		unsigned b = w & 0xff;

		if (!prefix(b))
			return rep && string_op(b);
		rep = rep || b == 0xf2 || b == 0xf3;
	}
	return false;
}

// A step that stops where the last one did, on a rep string instruction,
// is a round of it: the instruction is counted once, when it is done.
static void counted(struct trace *t)
{
	uintptr_t pc;

	if (!getpc(t->pid, &pc))
		return;
	if (pc == t->pc && rep_string_at(t->pid, pc))
		return;
	t->pc = pc;
	t->count++;
}
#else
// The trap of a step, and the kernel's report of a stepped svc (the
// generic one: SI_USER from no process).
static bool stepped(const siginfo_t *si)
{
	return si->si_code == TRAP_TRACE ||
	    (si->si_code == SI_USER && si->si_pid == 0);
}

static bool getregs(pid_t pid, struct user_regs_struct *regs)
{
	struct iovec iov = { regs, sizeof *regs };

	if (ptrace(PTRACE_GETREGSET, pid, (void *)(uintptr_t)NT_PRSTATUS,
	    &iov) < 0) {
		if (errno == ESRCH)
			return false;
		die("ptrace PTRACE_GETREGSET");
	}
	return true;
}

// A step clears the processor's exclusive monitor, so a store-exclusive
// stepped after its load-exclusive always fails, and a loop that retries
// it (an atomic operation built without the LSE instructions) would be
// stepped for ever. T->status_reg is the status register of the
// store-exclusive that the last step ran, or -1.
static bool exclusive_failed(struct trace *t,
    const struct user_regs_struct *regs)
{
	if (t->status_reg < 0 || regs->regs[t->status_reg] == 0) {
		t->failures = 0;
		return false;
	}
	return ++t->failures >= 1000;
}

// STXR, STLXR, STXP, STLXP: the status register of the one at PC, or -1.
static int store_exclusive_at(pid_t pid, uintptr_t pc)
{
	unsigned long w;
	uint32_t insn;

	if (!peek(pid, pc, &w))
		return -1;
	insn = (uint32_t)w;
	if ((insn & 0x3fc00000) != 0x08000000 || ((insn >> 16) & 31) == 31)
		return -1;
	return (insn >> 16) & 31;
}

static void counted(struct trace *t)
{
	struct user_regs_struct regs;

	if (!getregs(t->pid, &regs))
		return;
	if (exclusive_failed(t, &regs)) {
		fprintf(stderr, "stepcount: the store-exclusive at %#lx fails "
		    "at every step, which clears the exclusive monitor: "
		    "its loop cannot be stepped through\n",
		    (unsigned long)t->pc);
		quit(FAILED);
	}
	t->pc = regs.pc;
	t->status_reg = store_exclusive_at(t->pid, regs.pc);
	t->count++;
}
#endif

// A SIGTRAP stop: a step, a handler about to start, a SIGTRAP that a
// process sent, or the trap of an instruction of the program's own
// (int3, brk), which is counted and passed on. (A SIGTRAP sent while a
// step runs merges with the step's, since the kernel keeps one of each
// signal pending: the count is then one short.)
static void trapped(struct trace *t, const siginfo_t *si)
{
	if (t->passed != 0 && si->si_code == SIGTRAP && si->si_pid == t->pid)
		return;
	if (stepped(si)) {
		counted(t);
		return;
	}
	if (si->si_code > 0)
		counted(t);
	t->pass = SIGTRAP;
}

// Any stop but the exit. An event (the exec of another program) runs no
// instruction; nor does a group-stop, which has no siginfo, and in which
// no signal can be delivered. (So a stop signal holds the command for one
// step only: a tracer that attaches by PTRACE_TRACEME cannot keep it.)
static void stopped(struct trace *t, int status)
{
	siginfo_t si;

	if (WSTOPSIG(status) == SIGTRAP && status >> 16 != 0)
		return;
	if (ptrace(PTRACE_GETSIGINFO, t->pid, nullptr, &si) < 0) {
		if (errno == EINVAL || errno == ESRCH)
			return;
		die("ptrace PTRACE_GETSIGINFO");
	}
	if (WSTOPSIG(status) == SIGTRAP)
		trapped(t, &si);
	else
		t->pass = WSTOPSIG(status);
}

// One more instruction, and the signal due, if any. A command killed
// meanwhile is left to the next wait.
static void step(struct trace *t, bool first)
{
	if (ptrace(PTRACE_SINGLESTEP, t->pid, nullptr,
	    (void *)(intptr_t)t->pass) < 0) {
		if (errno == EPERM && first)
			notallowed(errno);
		if (errno != ESRCH)
			die("ptrace PTRACE_SINGLESTEP");
	}
	t->passed = t->pass;
	t->pass = 0;
}

// Steps the command to its end: its exit code.
static int follow(struct trace *t)
{
	int status;

	for (bool first = true;; first = false) {
		step(t, first);
		if (waitpid(t->pid, &status, 0) < 0)
			die("waitpid");
		if (WIFEXITED(status)) {
			t->count++;	// the exit call
			return WEXITSTATUS(status);
		}
		if (WIFSIGNALED(status))
			return exitcode(status);
		stopped(t, status);
	}
}

static int report(unsigned long long count, int code)
{
	const char *path = getenv("STEPCOUNT_OUT");
	FILE *f;

	if (path == nullptr || *path == '\0') {
		fprintf(stderr, "stepcount: %llu instructions\n", count);
		return code;
	}
	if ((f = fopen(path, "w")) == nullptr ||
	    fprintf(f, "%llu\n", count) < 0 || fclose(f) != 0) {
		fprintf(stderr, "stepcount: %s: %s\n", path, strerror(errno));
		return FAILED;
	}
	return code;
}

int main(int argc, char **argv)
{
	struct trace t = {};
	int code;

	if (argc < 2) {
		fprintf(stderr, "usage: stepcount COMMAND [ARG...]\n");
		return 2;
	}
	if ((t.pid = fork()) < 0)
		die("fork");
	if (t.pid == 0)
		run(argv + 1);
	child = t.pid;
	if (!started(t.pid, &code))
		return code;
	t.status_reg = -1;
	code = follow(&t);
	child = -1;
	return report(t.count, code);
}
#else
#include <stdio.h>

int main()
{
	fprintf(stderr, "stepcount: counts single steps on Linux, on x86-64 "
	    "and AArch64 only\n");
	return 77;
}
#endif
