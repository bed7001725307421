// paths: prints, for each window path, whether this build holds it and
// whether this processor runs it, then the one the programs choose here.
#include <stdio.h>

#include "paths.h"

int main()
{
	for (int p = PATH_NONE; p < PATH_COUNT; p++)
		printf("%s built=%s runs=%s\n", pathname((path)p),
		       pathbuilt((path)p) ? "yes" : "no", pathruns((path)p) ? "yes" : "no");
	printf("chosen %s\n", pathname(bestpath()));
	return 0;
}
