// worked-window: checks the worked examples of common/window.md against
// every SIMD implementation that the processor runs. The rows of that file
// are read as they stand (the 64 input bytes, the masks, the output), and
// each implementation's classify(), window_open(), window_end_blanks() and
// emit(), and clauseflat's window code on those bytes, must give them; and
// so must block_make() and emit() on the two blocks of the second example,
// and clauseflat's window code on them; and clausewrap's blocks, each
// taken the way the rows say, and its window code on the window and the
// blocks of the third.
//
//   workedwindow window.md
//
// With CLAUSE_SIMD in the environment, only that one, which must then be
// checked. Status 0 when every implementation checked agrees, 1 when one
// does not or the file cannot be read as the example, 77 (skipped) when
// the build holds no window code for this processor.
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "buffers.h"
#include "dispatch.h"
#include "simd.h"
#include "../../clauseflat/state.h"
#include "../../clausewrap/state.h"

typedef classes classifyfn(const unsigned char *p);
typedef bool openfn(const unsigned char *p, unsigned *end, uint64_t masks[5]);
typedef unsigned char *emitfn(unsigned char *out, const unsigned char *p, uint64_t keep,
                              uint64_t lineends, uint64_t zeros);
typedef flatstate windows(flatstate s);
typedef bool blocksfn(const unsigned char *p, bool bycodes, uint64_t masks[2][4]);
typedef wrapstate wrapwindows(wrapstate s);
typedef int wrapblocksfn(const unsigned char *p, int n, int k, int left, uint64_t masks[][4],
                         const char *ways[]);

SIMD_TABLE(classifyby, classifyfn, classifyblock, nullptr);
SIMD_TABLE(openby, openfn, openblock, nullptr);
SIMD_TABLE(emitby, emitfn, emitblock, nullptr);
SIMD_TABLE(flatby, windows, copywindows, nullptr);
SIMD_TABLE(blocksby, blocksfn, blocksblock, nullptr);
SIMD_TABLE(wrapby, wrapwindows, copywindows, nullptr);
SIMD_TABLE(wrapblocksby, wrapblocksfn, wrapblocksblock, nullptr);

static std::map<std::string, std::string> rows;

// The rows of the file: every line indented by four spaces is a name and
// its row.
static bool readrows(const char *path)
{
	FILE *f = fopen(path, "r");
	char line[256], name[32], row[128];

	if (!f)
		return false;
	while (fgets(line, sizeof line, f))
		if (strncmp(line, "    ", 4) == 0 && sscanf(line, "%31s %127s", name, row) == 2)
			rows[name] = row;
	fclose(f);
	return true;
}

static std::string bytesrow(const char *name)
{
	std::string s = rows[name];
	for (char &c : s)
		c = c == '_' ? ' ' : c == '$' ? '\n' : c == '>' ? '\t' : c;
	return s;
}

static bool maskrow(const char *name, uint64_t *m)
{
	const std::string &s = rows[name];
	if (s.size() != WINDOW || s.find_first_not_of("1.") != std::string::npos) {
		printf("FAIL: the row %s is not a mask of %d bytes\n", name, WINDOW);
		return false;
	}
	*m = 0;
	for (int i = 0; i < WINDOW; i++)
		*m |= (uint64_t)(s[i] == '1') << i;
	return true;
}

static int failures;

static void expect(int simd, const char *what, bool ok)
{
	if (!ok) {
		printf("FAIL: %s: %s differs from the worked example\n", simdname(simd), what);
		failures++;
	}
}

// clauseflat's window code on the input and what follows it, with the
// clauses of the window to go: it takes the window and writes the output.
static void checkflat(int simd, const std::string &input, unsigned end,
                      const std::string &output)
{
	static unsigned char in[WINDOW + 8 + SLACK];
	unsigned char *start = outbuf;
	int clauses = 0;

	for (char c : output)
		clauses += c == '\n';
	memset(in, 0, sizeof in);
	memcpy(in, input.data(), WINDOW);
	memcpy(in + WINDOW, "4 0\n", 4);
	inpos = in;
	inend = in + WINDOW + 4;
	flatstate s = flatby[simd]({in, start, clauses});
	expect(simd, "clauseflat's output",
	       s.clauses == 0 && (size_t)(s.out - start) == output.size() &&
	               memcmp(start, output.data(), output.size()) == 0);
	expect(simd, "clauseflat's read position", s.in == in + end);
}

// The two worked blocks: their input, the masks of block_make() and those
// clauseflat makes of them, and the output of each.
struct workedblocks {
	std::string input, output[2];
	uint64_t masks[2][4], keep[2], lineends[2];
};

static bool readblocks(workedblocks *w)
{
	static const char *const maskname[4] = {"tokenbefore", "zerofirst", "zerofirst_before", "bad"};
	for (int i = 0; i < 2; i++) {
		std::string x(1, "AB"[i]), in = bytesrow(("input" + x).c_str());
		if (in.size() != WINDOW)
			return false;
		w->input += in;
		w->output[i] = bytesrow(("output" + x).c_str());
		for (int m = 0; m < 4; m++)
			if (!maskrow((maskname[m] + x).c_str(), &w->masks[i][m]))
				return false;
		if (!maskrow(("keep" + x).c_str(), &w->keep[i]) ||
		    !maskrow(("lineends" + x).c_str(), &w->lineends[i]))
			return false;
	}
	return true;
}

// The worked blocks on one implementation; clauseflat's window code on
// them and the " 0" that ends their last clause.
static void checkblocks(int simd, const workedblocks &w)
{
	static unsigned char in[2 * WINDOW + 3 + SLACK];
	uint64_t got[2][4];
	const unsigned char *p = (const unsigned char *)w.input.data();

	blocksby[simd](p, false, got);
	expect(simd, "block_make()", memcmp(got, w.masks, sizeof got) == 0);
	if (blocksby[simd](p, true, got))
		expect(simd, "the blocks' byte codes", memcmp(got, w.masks, sizeof got) == 0);
	std::string all;
	for (int i = 0; i < 2; i++) {
		unsigned char out[2 * WINDOW];
		size_t n = emitby[simd](out, p + WINDOW * i, w.keep[i], w.lineends[i], 0) - out;
		expect(simd, "emit() of a block", n == w.output[i].size() &&
		                                          memcmp(out, w.output[i].data(), n) == 0);
		all += w.output[i];
	}
	all += " \n";
	int clauses = 0;
	for (char c : all)
		clauses += c == '\n';
	memset(in, 0, sizeof in);
	memcpy(in, p, 2 * WINDOW);
	memcpy(in + 2 * WINDOW, " 0\n", 3);
	inpos = in;
	inend = in + 2 * WINDOW + 3;
	flatstate s = flatby[simd]({in, outbuf, clauses});
	expect(simd, "clauseflat's output of the blocks",
	       s.clauses == 0 && (size_t)(s.out - outbuf) == all.size() &&
	               memcmp(outbuf, all.data(), all.size()) == 0);
}

// clausewrap's worked example: a window (W) and the blocks after it (C,
// D and on, as many as the file has), with the last count read in W and
// the literals of its clause still to come, where the blocks start; each
// block's masks, the way that takes it, and the output of each.
enum { WRAPBLOCKS = 6 };

struct workedwrap {
	std::string input, output[1 + WRAPBLOCKS], way[WRAPBLOCKS];
	int blocks, k, left;
	uint64_t masks[WRAPBLOCKS][4];
};

static bool readwrap(workedwrap *w)
{
	static const char *const maskname[4] = {"starts", "counts", "lineends", "keep"};
	std::string ways;
	w->blocks = -1;
	for (int i = 0; i <= WRAPBLOCKS; i++) {
		std::string x(1, "WCDEFGH"[i]), in = bytesrow(("input" + x).c_str());
		if (in.empty() && i > 1)
			break;
		if (in.size() != WINDOW)
			return false;
		w->input += in;
		w->output[i] = bytesrow(("output" + x).c_str());
		w->blocks = i;
		if (i == 0)
			continue;
		for (int m = 0; m < 4; m++)
			if (!maskrow((maskname[m] + x).c_str(), &w->masks[i - 1][m]))
				return false;
		w->way[i - 1] = rows["way" + x];
		ways += w->way[i - 1] + " ";
	}
	// The example is there to show every way a block is taken.
	return sscanf(rows["kW"].c_str(), "%d", &w->k) == 1 &&
	       sscanf(rows["leftW"].c_str(), "%d", &w->left) == 1 &&
	       ways.find("guess ") != std::string::npos && ways.find("walk ") != std::string::npos &&
	       ways.find("whole ") != std::string::npos;
}

// clausewrap's blocks on C and on, where the blocks start after W: each
// block's masks, the way that takes it, and emit() of its masks; then its
// window code on all the bytes, which every clause counted in them must
// leave written but the last one's "0\n".
static void checkwrap(int simd, const workedwrap &w)
{
	static unsigned char in[(1 + WRAPBLOCKS) * WINDOW + SLACK];
	size_t size = w.input.size();
	uint64_t got[WRAPBLOCKS][4];
	const char *ways[WRAPBLOCKS];

	memset(in, 0, sizeof in);
	memcpy(in, w.input.data(), size);
	int taken = wrapblocksby[simd](in + WINDOW, w.blocks, w.k, w.left, got, ways);
	expect(simd, "how many of clausewrap's blocks are taken", taken == w.blocks);
	std::string all = w.output[0];
	for (int i = 0; i < w.blocks; i++) {
		std::string x = "clausewrap's block " + std::string(1, "CDEFGH"[i]);
		if (i < taken) {
			expect(simd, (x + " masks").c_str(), memcmp(got[i], w.masks[i], sizeof got[i]) == 0);
			expect(simd, (x + " way").c_str(), w.way[i] == ways[i]);
		}
		unsigned char out[2 * WINDOW];
		const uint64_t *m = w.masks[i];
		size_t n = emitby[simd](out, in + WINDOW * (i + 1), m[3], m[2], m[1]) - out;
		expect(simd, (x + " emit()").c_str(), n == w.output[i + 1].size() &&
		                                              memcmp(out, w.output[i + 1].data(), n) == 0);
		all += w.output[i + 1];
	}
	int clauses = 1;
	for (char c : all)
		clauses += c == '\n';
	inpos = in;
	inend = in + size;
	wrapstate s = wrapby[simd]({in, outbuf, clauses, 0, false});
	expect(simd, "clausewrap's output of the blocks",
	       s.in == inend && s.clauses == 0 && s.left == 0 && s.open &&
	               (size_t)(s.out - outbuf) == all.size() &&
	               memcmp(outbuf, all.data(), all.size()) == 0);
}

int main(int argc, char **argv)
{
	classes c;
	uint64_t want[5], keep, lineends;

	if (argc != 2 || !readrows(argv[1])) {
		printf("FAIL: usage: workedwindow window.md\n");
		return 1;
	}
	std::string input = bytesrow("input"), output = bytesrow("output");
	if (input.size() != WINDOW || !maskrow("space", &c.space) || !maskrow("digit", &c.digit) ||
	    !maskrow("minus", &c.minus) || !maskrow("plus", &c.plus) || !maskrow("zero", &c.zero) ||
	    !maskrow("take", &want[0]) || !maskrow("token", &want[1]) ||
	    !maskrow("starts", &want[2]) || !maskrow("zeronums", &want[3]) ||
	    !maskrow("endblanks", &want[4]) || !maskrow("keep", &keep) || !maskrow("lineends", &lineends) ||
	    want[0] == 0) {
		printf("FAIL: %s does not hold the worked example\n", argv[1]);
		return 1;
	}
	workedblocks blocks;
	if (!readblocks(&blocks)) {
		printf("FAIL: %s does not hold the worked blocks\n", argv[1]);
		return 1;
	}
	workedwrap wrap;
	if (!readwrap(&wrap)) {
		printf("FAIL: %s does not hold clausewrap's worked blocks\n", argv[1]);
		return 1;
	}
	const unsigned char *p = (const unsigned char *)input.data();
	unsigned wantend = 64 - (unsigned)__builtin_clzll(want[0]);
	const char *asked = simdasked();
	int passed = 0, failed = 0;
	for (int simd = 0; simd < SIMD_COUNT - 1; simd++) {
		if (asked && strcmp(asked, simdname(simd)) != 0)
			continue;
		if (!simdruns(simd)) {
			printf("worked-window: %s skipped, this processor cannot run it\n", simdname(simd));
			continue;
		}
		int before = failures;
		classes got = classifyby[simd](p);
		expect(simd, "classify()",
		       got.space == c.space && got.digit == c.digit && got.minus == c.minus &&
		               got.plus == c.plus && got.zero == c.zero);
		unsigned end;
		uint64_t masks[5];
		expect(simd, "window_open()", openby[simd](p, &end, masks) && end == wantend &&
		                                      memcmp(masks, want, sizeof masks) == 0);
		unsigned char out[2 * WINDOW];
		size_t n = emitby[simd](out, p, keep, lineends, 0) - out;
		expect(simd, "emit()", n == output.size() && memcmp(out, output.data(), n) == 0);
		checkflat(simd, input, wantend, output);
		checkblocks(simd, blocks);
		checkwrap(simd, wrap);
		if (failures == before) {
			printf("worked-window: %s checked\n", simdname(simd));
			passed++;
		} else {
			failed++;
		}
	}
	if (asked && passed + failed == 0) {
		printf("worked-window: FAIL: %s asked for and not checked\n", asked);
		return 1;
	}
	if (passed + failed == 0) {
		printf("worked-window: skipped, this build holds no window code that this processor runs\n");
		return 77;
	}
	printf("worked-window: %d passed, %d failed\n", passed, failed);
	return failed != 0;
}
