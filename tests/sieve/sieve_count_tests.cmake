# The counting build of the sieve pass, a program of its own: the pass's
# files (SIEVEBENCH_SIEVE_PASS_SOURCES) compiled once more with
# SIEVEBENCH_COUNT_WORK, so that every store into the cells and every
# candidate test is tallied per cell, on every path the machine runs and
# every segment length. Included by tests/CMakeLists.txt (Linux and the
# browser) and tests/windows/CMakeLists.txt, each of which registers the
# program's tests its own way; the browser build makes a second one, with
# SIMD (sievebench_add_sieve_count_tests).
function(sievebench_add_sieve_count_tests target)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/sieve/sieve_work_count_test.cpp
                           ${SIEVEBENCH_SIEVE_PASS_SOURCES})
  target_compile_definitions(${target} PRIVATE SIEVEBENCH_COUNT_WORK)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src
                                               ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
endfunction()

sievebench_add_sieve_count_tests(sieve_count_tests)
