// The program's entry point.
#include "Core.h"

#include <cstdio>

int main(int argc, char** argv)
{
	(void)argc;
	(void)argv;
	printf("Korrin: the engine is not built yet; nothing to run.\n");
	return 0;
}
