// The window paths (window.h) that a build holds, and the choice among
// them at start: the best one that the processor runs. The build defines
// CLAUSE_WITH_<PATH> for each path it holds.
#ifndef CLAUSE_PATHS_H
#define CLAUSE_PATHS_H

enum path { PATH_NONE, PATH_SSE2, PATH_AVX2, PATH_AVX512, PATH_NEON, PATH_COUNT };

const char *pathname(path p);
bool pathbuilt(path p);
bool pathruns(path p);
path bestpath();

// PATH_FN(path, f): the function f of that path's window source, or a null
// pointer when the build does not hold the path; for a table indexed by
// path.
#define PATH_FN(path, f) PATH_FN_##path(f)
#ifdef CLAUSE_WITH_SSE2
#define PATH_FN_sse2(f) sse2::f
#else
#define PATH_FN_sse2(f) nullptr
#endif
#ifdef CLAUSE_WITH_AVX2
#define PATH_FN_avx2(f) avx2::f
#else
#define PATH_FN_avx2(f) nullptr
#endif
#ifdef CLAUSE_WITH_AVX512
#define PATH_FN_avx512(f) avx512::f
#else
#define PATH_FN_avx512(f) nullptr
#endif
#ifdef CLAUSE_WITH_NEON
#define PATH_FN_neon(f) neon::f
#else
#define PATH_FN_neon(f) nullptr
#endif

#endif
