// Compiled only so that the build makes the tests' precompiled headers
// (zr_test_headers in cmake/ZrModule.cmake); it holds nothing of its own.
