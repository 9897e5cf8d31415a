// The probe's entry point.
#include "NetProbe.h"

int main(int argc, char** argv)
{
	return NetProbeMain(argc, argv);
}
