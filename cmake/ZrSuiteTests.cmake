# Run by ctest before it runs anything (see zr_discover_tests): lists the
# Google Test cases of one test program and registers one ctest test per
# test suite, which runs every case of that suite in one process.
#
# Inputs: ZR_EXE (the test program), ZR_EXECUTOR (a wrapper, may be empty),
# ZR_PROPERTIES (ctest properties, a list of name/value pairs), ZR_LABELS (the
# ctest labels, a list), ZR_CASE_TIMEOUT
# (per case; 0 for none), ZR_SUITE_COSTS ("Suite=seconds" items: the COST of
# the suites it names), ZR_OUT (the ctest file written).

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
  elseif(NOT ZR_SUITE STREQUAL "")
    string(REGEX REPLACE "^ +([^ ]+).*$" "\\1" ZR_CASE "${ZR_LINE}")
    math(EXPR ZR_COUNT_${ZR_SUITE} "${ZR_COUNT_${ZR_SUITE}} + 1")
    if(NOT ZR_CASE MATCHES "^DISABLED_" AND NOT ZR_SUITE MATCHES "(^|/)DISABLED_")
      set(ZR_ENABLED_${ZR_SUITE} 1)
    endif()
  endif()
endforeach()

set(ZR_TEXT "")
foreach(ZR_SUITE IN LISTS ZR_SUITES)
  if(NOT ZR_ENABLED_${ZR_SUITE})
    continue()
  endif()
  set(ZR_ARGS "")
  foreach(ZR_ARG IN LISTS ZR_EXECUTOR)
    string(APPEND ZR_ARGS " [==[${ZR_ARG}]==]")
  endforeach()
  string(APPEND ZR_TEXT "add_test([==[${ZR_SUITE}]==]${ZR_ARGS} [==[${ZR_EXE}]==] [==[--gtest_filter=${ZR_SUITE}.*]==])\n")
  set(ZR_PROPS "")
  foreach(ZR_PROP IN LISTS ZR_PROPERTIES)
    string(APPEND ZR_PROPS " [==[${ZR_PROP}]==]")
  endforeach()
  if(ZR_CASE_TIMEOUT GREATER 0)
    math(EXPR ZR_T "${ZR_CASE_TIMEOUT} * ${ZR_COUNT_${ZR_SUITE}}")
    string(APPEND ZR_PROPS " TIMEOUT ${ZR_T}")
  endif()
  if(NOT ZR_PROPS STREQUAL "")
    string(APPEND ZR_TEXT "set_tests_properties([==[${ZR_SUITE}]==] PROPERTIES${ZR_PROPS})\n")
  endif()
  foreach(ZR_COST IN LISTS ZR_SUITE_COSTS)
    if(ZR_COST MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL ZR_SUITE)
      string(APPEND ZR_TEXT "set_tests_properties([==[${ZR_SUITE}]==] PROPERTIES COST ${CMAKE_MATCH_2})\n")
    endif()
  endforeach()
  # The labels as one list value.
  if(NOT "${ZR_LABELS}" STREQUAL "")
    string(APPEND ZR_TEXT "set_tests_properties([==[${ZR_SUITE}]==] PROPERTIES LABELS [==[${ZR_LABELS}]==])\n")
  endif()
endforeach()
file(WRITE "${ZR_OUT}" "${ZR_TEXT}")
