// The classes the benchmarks' frames share (see GLBenchSupport.h).
#include "GLBenchSupport.h"

namespace ZrBench
{
IMPLEMENT_CLASS(UBenchClient)
IMPLEMENT_CLASS(UBenchViewport)
} // namespace ZrBench
