# GoogleTest built with this build's own compiler, for cross builds: Debian
# ships GoogleTest's sources (package googletest) but libraries only for the
# build machine. Gives the targets GTest::gtest and GTest::gtest_main.
include_guard(GLOBAL)

set(SIEVEBENCH_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${SIEVEBENCH_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${SIEVEBENCH_GTEST_SOURCE_DIR} "
                      "(Debian package googletest; make deps installs it)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# The browser build has no threads (a module with them needs a shared memory
# that only a cross-origin isolated page gets): GoogleTest without them.
if(EMSCRIPTEN)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SIEVEBENCH_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Third-party code: its warnings are not this project's to fix, and GCC 12
# reports a false -Wrestrict inside libstdc++'s std::string for i686 there.
foreach(_gtest_target gtest gtest_main)
  target_compile_options(${_gtest_target} PRIVATE -w)
endforeach()
