#include "model.h"

namespace {

struct input {
	const uint8_t *p, *end;

	int peek() const { return p < end ? *p : -1; }
	int next() { return p < end ? *p++ : -1; }
};

bool blank(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool digit(int c)
{
	return c >= '0' && c <= '9';
}

// A decimal number that fits in a signed integer of the given bits (32 for
// a literal, 64 for a count), or false.
bool number(input &in, int bits, long long *v)
{
	while (blank(in.peek()))
		in.p++;
	bool neg = false;
	if (in.peek() == '+' || in.peek() == '-')
		neg = in.next() == '-';
	if (!digit(in.peek()))
		return false;
	unsigned __int128 mag = 0, cap = (unsigned __int128)1 << 64;
	while (digit(in.peek())) {
		mag = mag * 10 + (in.next() - '0');
		if (mag > cap)
			mag = cap;	// already out of range; stays so
	}
	unsigned __int128 most = (unsigned __int128)1 << (bits - 1);
	if (neg ? mag > most : mag >= most)
		return false;
	*v = neg ? (long long)-(__int128)mag : (long long)mag;
	return true;
}

bool literal(input &in, long long *v)
{
	return number(in, 32, v);
}

bool count(input &in, long long *v)
{
	return number(in, 64, v);
}

result bad(std::string out)
{
	return {out, "Bad input\n", 255};
}

} // namespace

result model_clauseflat(const uint8_t *data, size_t size, bool dropTrailer)
{
	input in{data, data + size};
	std::string out;

	for (;;) {	// lines up to the one that starts with "p"
		int c = in.next();
		if (c == 'p')
			break;
		while (c != '\n') {
			if (c == -1)
				return bad(out);
			c = in.next();
		}
	}
	while (blank(in.peek()))
		in.p++;
	std::string word;
	while (in.peek() != -1 && !blank(in.peek()))
		word += (char)in.next();
	long long vars, clauses, lit;
	if (word != "cnf" || !count(in, &vars) || !count(in, &clauses) || clauses < 0)
		return bad(out);
	for (long long i = 0; i < clauses; i++) {
		for (;;) {
			if (!literal(in, &lit))
				return bad(out);
			if (lit == 0)
				break;
			out += std::to_string(lit) + " ";
		}
		out += "\n";
	}
	if (!dropTrailer)
		out += "%\n0\n";
	return {out, "", 0};
}

result model_clausewrap(const uint8_t *data, size_t size)
{
	input in{data, data + size};
	std::string out;
	long long vars, clauses, n, lit;

	if (!count(in, &vars) || vars < 0 || !count(in, &clauses) || clauses < 0)
		return bad(out);
	out += "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
	for (long long i = 0; i < clauses; i++) {
		if (!count(in, &n) || n < 0)
			return bad(out);
		for (long long j = 0; j < n; j++) {
			if (!literal(in, &lit) || lit == 0)
				return bad(out);
			out += std::to_string(lit) + " ";
		}
		out += "0\n";
	}
	return {out, "", 0};
}
