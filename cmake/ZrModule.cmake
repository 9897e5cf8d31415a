# zr_module(<Name> [DEPS <modules/libs>...])
#
# One static library per module: Inc/ is its public interface, Src/ its
# sources, Test/ its GoogleTest executable <Name>Tests labelled <Name>.
function(zr_module NAME)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Src/*.cpp)
  add_library(${NAME} STATIC ${SRC})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Inc)
  target_link_libraries(${NAME} PUBLIC ${M_DEPS} Threads::Threads)
  zr_tests(${NAME} ${NAME})
endfunction()

# zr_program(<Name> MAIN <file in Src/> KIT <library> [TESTS <label>]
#            [OUTPUT_DIR <dir>] [DEPS <modules/libs>...])
#
# A program: every source under Src/ but the main builds the library <KIT>
# (Inc/ public), so that tests can run the program's code in process; the
# main builds the executable <Name>; Test/ builds <label>Tests labelled
# <label> (default <Name>) against the library.
function(zr_program NAME)
  cmake_parse_arguments(P "" "MAIN;KIT;TESTS;OUTPUT_DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Src/*.cpp)
  list(REMOVE_ITEM SRC ${CMAKE_CURRENT_SOURCE_DIR}/Src/${P_MAIN})
  add_library(${P_KIT} STATIC ${SRC})
  target_include_directories(${P_KIT} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Inc)
  target_link_libraries(${P_KIT} PUBLIC ${P_DEPS} Threads::Threads)
  add_executable(${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/Src/${P_MAIN})
  target_link_libraries(${NAME} PRIVATE ${P_KIT})
  if(P_OUTPUT_DIR)
    set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIR})
  endif()
  if(NOT P_TESTS)
    set(P_TESTS ${NAME})
  endif()
  zr_tests(${P_TESTS} ${P_KIT})
endfunction()

# Tests: every .cpp under Test/ (subsystem folders included) goes into one
# executable <Label>Tests, linked with the library under test and the shared
# test main (ZrTestMain); Test/Programs/ holds helper programs that the tests
# start, built separately.
function(zr_tests LABEL LIB)
  if(NOT ZR_TESTS)
    return()
  endif()
  file(GLOB_RECURSE TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Test/*.cpp)
  list(FILTER TESTS EXCLUDE REGEX "/Test/Programs/")
  if(NOT TESTS)
    return()
  endif()
  add_executable(${LABEL}Tests ${TESTS})
  zr_test_unity(${LABEL}Tests)
  target_link_libraries(${LABEL}Tests PRIVATE ${LIB} ZrTestMain)
  zr_test_headers(${LABEL}Tests ${LIB})
  # Shared test helpers sit at the top of Test/, reached from every folder.
  target_include_directories(${LABEL}Tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Test)
  target_compile_definitions(${LABEL}Tests PRIVATE ZR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                   ZR_SYSTEM_DIR="${ZR_SYSTEM_DIR}")
  # A module may run its tests through a wrapper (ZR_TEST_WRAPPER_<Label>,
  # set before the module's call): the launcher's run in a private network
  # namespace.
  if(ZR_TEST_WRAPPER_${LABEL})
    set_property(TARGET ${LABEL}Tests PROPERTY CROSSCOMPILING_EMULATOR ${ZR_TEST_WRAPPER_${LABEL}})
  endif()
  # More ctest labels for every test of the module (ZR_TEST_LABELS_<Label>,
  # set before the module's call): "net" for the network process tests.
  zr_discover_tests(${LABEL}Tests TEST_LABELS ${LABEL} ${ZR_TEST_LABELS_${LABEL}})
endfunction()

# zr_test_unity(<test executable>)
#
# With ZR_UNITY the test files of one executable compile in unity batches
# of ZR_TEST_UNITY_BATCH files, like the libraries: one compile reads the
# test headers and emits the instantiated inline functions and templates
# once for the whole batch instead of once per file. So two test files of
# one executable must not define file-local helpers or constants of one
# name: helpers that many files share live in the test support headers
# (TestSupport/Inc, the module's Test/*Support.h). A file that cannot share
# a translation unit gets SKIP_UNITY_BUILD_INCLUSION with the reason.
function(zr_test_unity TARGET)
  if(ZR_UNITY)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZR_TEST_UNITY_BATCH})
    # GCC takes a batched file for a header and warns on every test whose
    # fixture sits in the file's anonymous namespace; in a batch that is
    # still one translation unit, so nothing is shared across files.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# Registers the Google Test cases of <target> with ctest, found when ctest
# starts. One ctest test per case; with ZR_TEST_PER_SUITE one per test
# suite, which runs the suite's cases in one process (a test program's
# start is most of a small case's time under the sanitizers), and up to
# ZR_SUITE_GROUP consecutive small suites in one test (those with no cost,
# shards or labels of their own; not in programs that need a ctest fixture).
# CASE_TIMEOUT: seconds per case (a suite gets that times its cases).
# Suites named in ZR_SUITE_COSTS (cmake/ZrSuiteCosts.cmake) get their COST;
# those in ZR_SUITE_SHARDS run as that many tests; those in ZR_SUITE_LABELS
# get their labels too.
# TEST_LABELS: the ctest labels of every test (a list; LABELS may also be
# given once among PROPERTIES, with one label).
function(zr_discover_tests TARGET)
  cmake_parse_arguments(ZR "" "CASE_TIMEOUT" "PROPERTIES;TEST_LABELS" ${ARGN})
  if(NOT ZR_TEST_PER_SUITE)
    set(ZR_TIMEOUT)
    if(ZR_CASE_TIMEOUT)
      set(ZR_TIMEOUT TIMEOUT ${ZR_CASE_TIMEOUT})
    endif()
    # gtest_discover_tests passes one value per property: the first label
    # (the module's) only; the per-suite tests carry them all.
    set(ZR_LABEL_PROPERTY)
    if(ZR_TEST_LABELS)
      list(GET ZR_TEST_LABELS 0 ZR_LABEL_FIRST)
      set(ZR_LABEL_PROPERTY LABELS ${ZR_LABEL_FIRST})
    endif()
    gtest_discover_tests(${TARGET}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${ZR_PROPERTIES} ${ZR_LABEL_PROPERTY} ${ZR_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
    return()
  endif()
  if(NOT ZR_CASE_TIMEOUT)
    set(ZR_CASE_TIMEOUT 0)
  endif()
  get_property(ZR_EXECUTOR TARGET ${TARGET} PROPERTY CROSSCOMPILING_EMULATOR)
  set(ZR_OUT ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites.cmake)
  set(ZR_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites_include.cmake)
  file(GENERATE OUTPUT ${ZR_INCLUDE} CONTENT "set(ZR_EXE [==[$<TARGET_FILE:${TARGET}>]==])
if(EXISTS \"\${ZR_EXE}\")
  if(NOT EXISTS [==[${ZR_OUT}]==] OR \"\${ZR_EXE}\" IS_NEWER_THAN [==[${ZR_OUT}]==]
     OR [==[${ZR_INCLUDE}]==] IS_NEWER_THAN [==[${ZR_OUT}]==]
     OR [==[${PROJECT_SOURCE_DIR}/cmake/ZrSuiteTests.cmake]==] IS_NEWER_THAN [==[${ZR_OUT}]==])
    set(ZR_EXECUTOR [==[${ZR_EXECUTOR}]==])
    set(ZR_PROPERTIES [==[${ZR_PROPERTIES}]==])
    set(ZR_LABELS [==[${ZR_TEST_LABELS}]==])
    set(ZR_CASE_TIMEOUT ${ZR_CASE_TIMEOUT})
    set(ZR_SUITE_COSTS [==[${ZR_SUITE_COSTS}]==])
    set(ZR_SUITE_SHARDS [==[${ZR_SUITE_SHARDS}]==])
    set(ZR_SUITE_LABELS [==[${ZR_SUITE_LABELS}]==])
    set(ZR_SUITE_GROUP ${ZR_SUITE_GROUP})
    set(ZR_OUT [==[${ZR_OUT}]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/ZrSuiteTests.cmake]==])
  endif()
  include([==[${ZR_OUT}]==])
else()
  add_test(${TARGET}_NOT_BUILT ${TARGET}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ZR_INCLUDE})
endfunction()

# True in <out> when <lib> is <want> or links it (directly or through the
# libraries it links publicly).
function(zr_links LIB WANT OUT)
  set(${OUT} FALSE PARENT_SCOPE)
  if(LIB STREQUAL WANT)
    set(${OUT} TRUE PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${LIB})
    return()
  endif()
  get_target_property(DEPS ${LIB} INTERFACE_LINK_LIBRARIES)
  if(NOT DEPS)
    return()
  endif()
  foreach(DEP ${DEPS})
    zr_links(${DEP} ${WANT} FOUND)
    if(FOUND)
      set(${OUT} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# zr_pch_launcher(<target>): a target that makes or reads a precompiled
# header compiles through the compiler cache's precompiled-header launcher.
function(zr_pch_launcher TARGET)
  if(ZR_CCACHE_PCH_LAUNCHER)
    set_target_properties(${TARGET} PROPERTIES CXX_COMPILER_LAUNCHER "${ZR_CCACHE_PCH_LAUNCHER}")
  endif()
endfunction()

# zr_pch_reader(<target>): <target> reads a precompiled header; one the
# compiler cannot use is an error, never a silent fall-back to the slow path.
function(zr_pch_reader TARGET)
  target_compile_options(${TARGET} PRIVATE -Werror=invalid-pch)
  zr_pch_launcher(${TARGET})
endfunction()

# zr_test_headers(<test executable> <library under test>)
#
# About half of a test file's compile time goes into the headers every test
# reads: Google Test, the standard strings and vectors and the module's
# umbrella header (Core.h, or Engine.h where the library under test builds
# on the engine). They are precompiled once per umbrella by a target of
# their own (ZrTestHeaders<Key>, built with the library's usage
# requirements and none of a test executable's own definitions, since the
# compiler refuses a precompiled header made with a macro the reader lacks)
# and read before anything else in every test file, so a test file's
# file-local names must not be names those headers declare. SDL's compile
# flags (-D_REENTRANT) change what the system headers declare, so
# executables that link SDL share a precompiled header of their own. A
# precompiled header the compiler cannot use is an error, never a silent
# fall-back to the slow path.
function(zr_test_headers TARGET LIB)
  zr_links(${LIB} Engine WITH_ENGINE)
  zr_links(${LIB} PkgConfig::SDL12 WITH_SDL)
  if(WITH_ENGINE)
    set(UMBRELLA Engine)
  else()
    set(UMBRELLA Core)
  endif()
  set(HOST ZrTestHeaders${UMBRELLA})
  if(WITH_SDL)
    set(HOST ${HOST}SDL)
  endif()
  if(NOT TARGET ${HOST})
    add_library(${HOST} OBJECT ${CMAKE_SOURCE_DIR}/TestSupport/Src/TestHeaders.cpp)
    target_link_libraries(${HOST} PRIVATE ${LIB} GTest::gtest)
    set_target_properties(${HOST} PROPERTIES UNITY_BUILD OFF)
    target_precompile_headers(${HOST} PRIVATE <gtest/gtest.h> <string> <vector> <${UMBRELLA}.h>)
    zr_pch_launcher(${HOST})
  endif()
  target_precompile_headers(${TARGET} REUSE_FROM ${HOST})
  zr_pch_reader(${TARGET})
endfunction()

# zr_unity_headers(<target> [HOST <name>])
#
# With ZR_UNITY under clang, <target>'s batches read the engine's umbrella
# header (Engine.h) precompiled before their first source: its parse is
# over half of a batch's compile time at -O0, and every batch of a library
# or program of several batches reads it. With HOST the header is
# precompiled once by that target (made on the first call, with the
# compile options of <target>, which every later caller must share) and
# read by each caller: many small programs of one compile line (the fuzz
# targets). Builds without unity never read it, so that a source that
# leans on it breaks no other build (.ci/alone checks each source without
# it).
function(zr_unity_headers TARGET)
  cmake_parse_arguments(U "" "HOST" "" ${ARGN})
  if(NOT ZR_UNITY OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  # A source compiled with options of its own (outside the batches) is
  # compiled as it is in every build.
  get_target_property(U_SOURCES ${TARGET} SOURCES)
  foreach(U_SOURCE IN LISTS U_SOURCES)
    foreach(U_PROPERTY COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(U_OWN ${U_SOURCE} TARGET_DIRECTORY ${TARGET} ${U_PROPERTY})
      if(U_OWN)
        set_source_files_properties(${U_SOURCE} TARGET_DIRECTORY ${TARGET} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
  if(NOT U_HOST)
    target_precompile_headers(${TARGET} PRIVATE <Engine.h>)
  else()
    if(NOT TARGET ${U_HOST})
      add_library(${U_HOST} OBJECT ${CMAKE_SOURCE_DIR}/TestSupport/Src/TestHeaders.cpp)
      target_link_libraries(${U_HOST} PRIVATE Engine)
      get_target_property(U_OPTIONS ${TARGET} COMPILE_OPTIONS)
      if(U_OPTIONS)
        target_compile_options(${U_HOST} PRIVATE ${U_OPTIONS})
      endif()
      set_target_properties(${U_HOST} PROPERTIES UNITY_BUILD OFF)
      target_precompile_headers(${U_HOST} PRIVATE <Engine.h>)
      zr_pch_launcher(${U_HOST})
    endif()
    target_precompile_headers(${TARGET} REUSE_FROM ${U_HOST})
  endif()
  zr_pch_reader(${TARGET})
endfunction()

# What a program or test program needs when it runs: the programs it
# starts (PROGRAMS) and the generated files it reads (CONTENT: custom
# targets whose ZR_OUTPUTS property lists their files). They are made
# before the program is linked, not before its sources are compiled (as a
# target dependency would order it), so that a small machine compiles the
# tests while the content is still being generated.
function(zr_run_inputs TARGET)
  cmake_parse_arguments(ZR "" "" "PROGRAMS;CONTENT" ${ARGN})
  foreach(ZR_PROGRAM IN LISTS ZR_PROGRAMS)
    set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${ZR_PROGRAM}>")
  endforeach()
  foreach(ZR_CONTENT_TARGET IN LISTS ZR_CONTENT)
    set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS "$<TARGET_PROPERTY:${ZR_CONTENT_TARGET},ZR_OUTPUTS>")
  endforeach()
endfunction()

# A custom target of generated files (zr_run_inputs' CONTENT), made by ALL.
function(zr_content_target NAME)
  add_custom_target(${NAME} ALL DEPENDS ${ARGN})
  set_property(TARGET ${NAME} PROPERTY ZR_OUTPUTS ${ARGN})
endfunction()
