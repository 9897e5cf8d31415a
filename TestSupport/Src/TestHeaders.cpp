// Compiled only so that the build makes the precompiled headers that
// several targets share (zr_test_headers and zr_unity_headers in
// cmake/ZrModule.cmake); it holds nothing of its own.
