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

#endif
