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
  zr_module_tests(${NAME})
endfunction()

# Tests of a module: every .cpp under Test/ (subsystem folders included)
# goes into one executable; Test/Programs/ holds helper programs that the
# tests start, built separately.
function(zr_module_tests NAME)
  if(NOT ZR_TESTS)
    return()
  endif()
  file(GLOB_RECURSE TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Test/*.cpp)
  list(FILTER TESTS EXCLUDE REGEX "/Test/Programs/")
  if(NOT TESTS)
    return()
  endif()
  add_executable(${NAME}Tests ${TESTS})
  target_link_libraries(${NAME}Tests PRIVATE ${NAME} GTest::gtest)
  # Shared test helpers sit at the top of Test/, reached from every folder.
  target_include_directories(${NAME}Tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Test)
  target_compile_definitions(${NAME}Tests PRIVATE ZR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                  ZR_SYSTEM_DIR="${ZR_SYSTEM_DIR}")
  gtest_discover_tests(${NAME}Tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${NAME}
    DISCOVERY_TIMEOUT 60)
endfunction()
