# The counting build of the sieve pass, a program of its own: the pass's
# files (SIEVEBENCH_SIEVE_PASS_SOURCES) compiled once more with
# SIEVEBENCH_COUNT_WORK, so that every store into the cells and every
# candidate test is tallied per cell, on every path the machine runs and
# every segment length. Included by tests/CMakeLists.txt (Linux) and
# tests/windows/CMakeLists.txt, each of which registers the program's tests
# its own way.
add_executable(sieve_count_tests ${CMAKE_CURRENT_LIST_DIR}/sieve_work_count_test.cpp
                                 ${SIEVEBENCH_SIEVE_PASS_SOURCES})
target_compile_definitions(sieve_count_tests PRIVATE SIEVEBENCH_COUNT_WORK)
target_include_directories(sieve_count_tests PRIVATE ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(sieve_count_tests PRIVATE GTest::gtest GTest::gtest_main)
