# Run by ctest before it runs anything (see zr_discover_tests): lists the
# Google Test cases of one test program and registers ctest tests that
# each run every case of a test suite (or of a few) in one process.
#
# Inputs: ZR_EXE (the test program), ZR_EXECUTOR (a wrapper, may be empty),
# ZR_PROPERTIES (ctest properties, a list of name/value pairs), ZR_LABELS (the
# ctest labels, a list), ZR_CASE_TIMEOUT
# (per case; 0 for none), ZR_SUITE_COSTS ("Suite=seconds" items: the COST of
# the suites it names), ZR_SUITE_SHARDS ("Suite=count" items: suites run as
# that many tests), ZR_SUITE_LABELS ("Suite=label" items: more labels of
# the suites it names), ZR_SUITE_GROUP (at most this many of the other
# suites share one test, see below), ZR_OUT (the ctest file written).

execute_process(COMMAND ${ZR_EXECUTOR} "${ZR_EXE}" --gtest_list_tests
                OUTPUT_VARIABLE ZR_LIST
                RESULT_VARIABLE ZR_RESULT
                TIMEOUT 120)
if(NOT ZR_RESULT EQUAL 0)
  message(FATAL_ERROR "Could not list the tests of ${ZR_EXE} (${ZR_RESULT}):\n${ZR_LIST}")
endif()

string(REPLACE ";" "\\;" ZR_LIST "${ZR_LIST}")
string(REPLACE "\n" ";" ZR_LINES "${ZR_LIST}")

set(ZR_SUITES)
set(ZR_SUITE "")
foreach(ZR_LINE IN LISTS ZR_LINES)
  if(ZR_LINE STREQUAL "")
    continue()
  endif()
  if(NOT ZR_LINE MATCHES "^ ")
    # "Suite." or "Prefix/Suite/0.  # TypeParam = ...".
    string(REGEX REPLACE "\\.( .*)?$" "" ZR_SUITE "${ZR_LINE}")
    list(APPEND ZR_SUITES "${ZR_SUITE}")
    set(ZR_COUNT_${ZR_SUITE} 0)
    set(ZR_ENABLED_${ZR_SUITE} 0)
    set(ZR_CASES_${ZR_SUITE})
  elseif(NOT ZR_SUITE STREQUAL "")
    string(REGEX REPLACE "^ +([^ ]+).*$" "\\1" ZR_CASE "${ZR_LINE}")
    math(EXPR ZR_COUNT_${ZR_SUITE} "${ZR_COUNT_${ZR_SUITE}} + 1")
    list(APPEND ZR_CASES_${ZR_SUITE} "${ZR_CASE}")
    if(NOT ZR_CASE MATCHES "^DISABLED_" AND NOT ZR_SUITE MATCHES "(^|/)DISABLED_")
      set(ZR_ENABLED_${ZR_SUITE} 1)
    endif()
  endif()
endforeach()

set(ZR_TEXT "")
set(ZR_ARGS "")
foreach(ZR_ARG IN LISTS ZR_EXECUTOR)
  string(APPEND ZR_ARGS " [==[${ZR_ARG}]==]")
endforeach()
set(ZR_BASE_PROPS "")
foreach(ZR_PROP IN LISTS ZR_PROPERTIES)
  string(APPEND ZR_BASE_PROPS " [==[${ZR_PROP}]==]")
endforeach()
# Suites of one group run in one process, so that a program's start (most
# of a small suite's time under the sanitizers: the loader, the sanitizers'
# set-up of the program's globals, the leak check's scan of them at exit)
# is paid once per group. Programs whose tests need a fixture of ctest's
# (a shared display) keep one suite per test.
set(ZR_GROUP_MAX 1)
if(ZR_SUITE_GROUP GREATER 1)
  set(ZR_GROUP_MAX ${ZR_SUITE_GROUP})
endif()
foreach(ZR_PROP IN LISTS ZR_PROPERTIES)
  if(ZR_PROP STREQUAL "FIXTURES_REQUIRED")
    set(ZR_GROUP_MAX 1)
  endif()
endforeach()

# One ctest test: Name, its filter, the cases it runs, its COST ("" for
# none) and its labels (a list).
function(zr_suite_test ZR_NAME ZR_FILTER ZR_CASES ZR_COST_VALUE)
  set(ZR_PROPS "${ZR_BASE_PROPS}")
  if(ZR_CASE_TIMEOUT GREATER 0)
    math(EXPR ZR_T "${ZR_CASE_TIMEOUT} * ${ZR_CASES}")
    string(APPEND ZR_PROPS " TIMEOUT ${ZR_T}")
  endif()
  if(NOT ZR_COST_VALUE STREQUAL "")
    string(APPEND ZR_PROPS " COST ${ZR_COST_VALUE}")
  endif()
  if(NOT "${ARGN}" STREQUAL "")
    string(APPEND ZR_PROPS " LABELS [==[${ARGN}]==]")
  endif()
  string(APPEND ZR_TEXT "add_test([==[${ZR_NAME}]==]${ZR_ARGS} [==[${ZR_EXE}]==] [==[--gtest_filter=${ZR_FILTER}]==])\n")
  if(NOT ZR_PROPS STREQUAL "")
    string(APPEND ZR_TEXT "set_tests_properties([==[${ZR_NAME}]==] PROPERTIES${ZR_PROPS})\n")
  endif()
  set(ZR_TEXT "${ZR_TEXT}" PARENT_SCOPE)
endfunction()

# The group being filled: up to ZR_GROUP_MAX suites that have no cost,
# shards or labels of their own, consecutive in the program's listing (a
# file's suites, and neighbouring files that load the same packages). The
# test is named after its suites, joined by "+", so that a suite's name
# still selects it (ctest -R).
set(ZR_GROUP_NAME "")
set(ZR_GROUP_FILTER "")
set(ZR_GROUP_CASES 0)
set(ZR_GROUP_SIZE 0)
macro(zr_flush_group)
  if(ZR_GROUP_SIZE GREATER 0)
    zr_suite_test("${ZR_GROUP_NAME}" "${ZR_GROUP_FILTER}" ${ZR_GROUP_CASES} "" ${ZR_LABELS})
  endif()
  set(ZR_GROUP_NAME "")
  set(ZR_GROUP_FILTER "")
  set(ZR_GROUP_CASES 0)
  set(ZR_GROUP_SIZE 0)
endmacro()

foreach(ZR_SUITE IN LISTS ZR_SUITES)
  if(NOT ZR_ENABLED_${ZR_SUITE})
    continue()
  endif()
  # A suite named in ZR_SUITE_SHARDS runs as that many tests, each a
  # process running every Nth case (named in its filter, so that child
  # processes the cases start see no sharding of their own), so that one
  # long suite of waiting process scenarios does not end the stage alone.
  # The tests are "<Suite>-<k>" for k = 1..N.
  set(ZR_SHARDS 1)
  foreach(ZR_SHARD_ITEM IN LISTS ZR_SUITE_SHARDS)
    if(ZR_SHARD_ITEM MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL ZR_SUITE)
      set(ZR_SHARDS ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(ZR_SHARDS GREATER ZR_COUNT_${ZR_SUITE})
    set(ZR_SHARDS ${ZR_COUNT_${ZR_SUITE}})
  endif()
  set(ZR_COST_VALUE "")
  foreach(ZR_COST IN LISTS ZR_SUITE_COSTS)
    if(ZR_COST MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL ZR_SUITE)
      set(ZR_COST_VALUE ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(ZR_SUITE_LABEL_LIST ${ZR_LABELS})
  set(ZR_OWN_LABELS 0)
  foreach(ZR_LABEL_ITEM IN LISTS ZR_SUITE_LABELS)
    if(ZR_LABEL_ITEM MATCHES "^(.+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL ZR_SUITE)
      list(APPEND ZR_SUITE_LABEL_LIST ${CMAKE_MATCH_2})
      set(ZR_OWN_LABELS 1)
    endif()
  endforeach()

  if(ZR_GROUP_MAX GREATER 1 AND ZR_SHARDS EQUAL 1 AND ZR_COST_VALUE STREQUAL "" AND NOT ZR_OWN_LABELS)
    if(ZR_GROUP_SIZE GREATER 0)
      string(APPEND ZR_GROUP_NAME "+")
      string(APPEND ZR_GROUP_FILTER ":")
    endif()
    string(APPEND ZR_GROUP_NAME "${ZR_SUITE}")
    string(APPEND ZR_GROUP_FILTER "${ZR_SUITE}.*")
    math(EXPR ZR_GROUP_CASES "${ZR_GROUP_CASES} + ${ZR_COUNT_${ZR_SUITE}}")
    math(EXPR ZR_GROUP_SIZE "${ZR_GROUP_SIZE} + 1")
    if(NOT ZR_GROUP_SIZE LESS ZR_GROUP_MAX)
      zr_flush_group()
    endif()
    continue()
  endif()

  # A shard runs at most ceil(cases / shards) cases.
  math(EXPR ZR_SHARD_CASES "(${ZR_COUNT_${ZR_SUITE}} + ${ZR_SHARDS} - 1) / ${ZR_SHARDS}")
  set(ZR_SHARD_COST "")
  if(NOT ZR_COST_VALUE STREQUAL "")
    math(EXPR ZR_SHARD_COST "${ZR_COST_VALUE} / ${ZR_SHARDS}")
  endif()
  set(ZR_SHARD 0)
  while(ZR_SHARD LESS ZR_SHARDS)
    set(ZR_NAME "${ZR_SUITE}")
    set(ZR_FILTER "${ZR_SUITE}.*")
    if(ZR_SHARDS GREATER 1)
      math(EXPR ZR_K "${ZR_SHARD} + 1")
      set(ZR_NAME "${ZR_SUITE}-${ZR_K}")
      set(ZR_FILTER "")
      set(ZR_INDEX 0)
      foreach(ZR_CASE IN LISTS ZR_CASES_${ZR_SUITE})
        math(EXPR ZR_OF "${ZR_INDEX} % ${ZR_SHARDS}")
        if(ZR_OF EQUAL ZR_SHARD)
          if(NOT ZR_FILTER STREQUAL "")
            string(APPEND ZR_FILTER ":")
          endif()
          string(APPEND ZR_FILTER "${ZR_SUITE}.${ZR_CASE}")
        endif()
        math(EXPR ZR_INDEX "${ZR_INDEX} + 1")
      endforeach()
    endif()
    zr_suite_test("${ZR_NAME}" "${ZR_FILTER}" ${ZR_SHARD_CASES} "${ZR_SHARD_COST}" ${ZR_SUITE_LABEL_LIST})
    math(EXPR ZR_SHARD "${ZR_SHARD} + 1")
  endwhile()
endforeach()
zr_flush_group()
file(WRITE "${ZR_OUT}" "${ZR_TEXT}")
