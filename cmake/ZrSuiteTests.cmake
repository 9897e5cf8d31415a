# Run by ctest before it runs anything (see zr_discover_tests): lists the
# Google Test cases of one test program and registers one ctest test per
# test suite, which runs every case of that suite in one process.
#
# Inputs: ZR_EXE (the test program), ZR_EXECUTOR (a wrapper, may be empty),
# ZR_PROPERTIES (ctest properties, a list of name/value pairs), ZR_LABELS (the
# ctest labels, a list), ZR_CASE_TIMEOUT
# (per case; 0 for none), ZR_SUITE_COSTS ("Suite=seconds" items: the COST of
# the suites it names), ZR_SUITE_SHARDS ("Suite=count" items: suites run as
# that many tests), ZR_SUITE_LABELS ("Suite=label" items: more labels of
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
foreach(ZR_SUITE IN LISTS ZR_SUITES)
  if(NOT ZR_ENABLED_${ZR_SUITE})
    continue()
  endif()
  set(ZR_ARGS "")
  foreach(ZR_ARG IN LISTS ZR_EXECUTOR)
    string(APPEND ZR_ARGS " [==[${ZR_ARG}]==]")
  endforeach()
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
  set(ZR_PROPS "")
  foreach(ZR_PROP IN LISTS ZR_PROPERTIES)
    string(APPEND ZR_PROPS " [==[${ZR_PROP}]==]")
  endforeach()
  if(ZR_CASE_TIMEOUT GREATER 0)
    # A shard runs at most ceil(cases / shards) cases.
    math(EXPR ZR_T "${ZR_CASE_TIMEOUT} * ((${ZR_COUNT_${ZR_SUITE}} + ${ZR_SHARDS} - 1) / ${ZR_SHARDS})")
    string(APPEND ZR_PROPS " TIMEOUT ${ZR_T}")
  endif()
  if(NOT ZR_COST_VALUE STREQUAL "")
    math(EXPR ZR_C "${ZR_COST_VALUE} / ${ZR_SHARDS}")
    string(APPEND ZR_PROPS " COST ${ZR_C}")
  endif()
  # The labels as one list value.
  set(ZR_SUITE_LABEL_LIST ${ZR_LABELS})
  foreach(ZR_LABEL_ITEM IN LISTS ZR_SUITE_LABELS)
    if(ZR_LABEL_ITEM MATCHES "^(.+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL ZR_SUITE)
      list(APPEND ZR_SUITE_LABEL_LIST ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(NOT "${ZR_SUITE_LABEL_LIST}" STREQUAL "")
    string(APPEND ZR_PROPS " LABELS [==[${ZR_SUITE_LABEL_LIST}]==]")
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
    string(APPEND ZR_TEXT "add_test([==[${ZR_NAME}]==]${ZR_ARGS} [==[${ZR_EXE}]==] [==[--gtest_filter=${ZR_FILTER}]==])\n")
    if(NOT ZR_PROPS STREQUAL "")
      string(APPEND ZR_TEXT "set_tests_properties([==[${ZR_NAME}]==] PROPERTIES${ZR_PROPS})\n")
    endif()
    math(EXPR ZR_SHARD "${ZR_SHARD} + 1")
  endwhile()
endforeach()
file(WRITE "${ZR_OUT}" "${ZR_TEXT}")
