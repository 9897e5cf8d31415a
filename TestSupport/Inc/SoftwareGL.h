// The environment of a test program that draws with Mesa's software
// rasteriser (llvmpipe) on a virtual screen.
//
// llvmpipe compiles code for each drawing state it meets and keeps it in a
// cache folder under HOME. The tests give every program a fresh HOME, so
// each client would compile the same code again (most of a second of CPU a
// start under the sanitizers); one folder in the build tree serves them
// all, and Mesa's cache takes many processes writing at once.
//
// llvmpipe also starts a rasteriser thread for every core. The tests run
// several programs on each core and a client draws as many frames as it
// can, so those threads took CPU time from the other tests for frames
// nobody looked at; the drawing thread rasterises itself instead. The
// pictures are the same.
#pragma once

#include <cstdlib>
#include <string>

#ifndef ZR_TEST_SHADER_CACHE
#error "ZR_TEST_SHADER_CACHE is defined by the ZrTestSupport target"
#endif

// The variables, for an environment built from scratch.
inline std::string ZrShaderCacheVar()
{
	return std::string("MESA_SHADER_CACHE_DIR=") + ZR_TEST_SHADER_CACHE;
}
inline std::string ZrRasterThreadsVar()
{
	return "LP_NUM_THREADS=0";
}

// The same for this process and the programs it starts with its own
// environment; a value the caller already set is kept.
inline void ZrUseSoftwareGL()
{
	setenv("MESA_SHADER_CACHE_DIR", ZR_TEST_SHADER_CACHE, 0);
	setenv("LP_NUM_THREADS", "0", 0);
}
