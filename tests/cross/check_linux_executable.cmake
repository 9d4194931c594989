cmake_minimum_required(VERSION 3.25)
# cmake -DREADELF=... -DPROGRAM=sievebench -DMACHINE=... -DLOADER=... -P check_linux_executable.cmake
# Fails unless PROGRAM is an ELF executable for MACHINE (readelf's name of
# it) that asks for the dynamic loader LOADER and for no shared library but
# the C library's own (libc, libm, and the loader itself, which i686
# programs name for its thread-local storage calls): the C++ and GCC runtimes are linked in,
# so a machine of the target's kind needs nothing else to run it. A
# libstdc++ or libgcc_s here means the static linking of the runtimes broke.

execute_process(COMMAND ${READELF} --file-header --program-headers --dynamic ${PROGRAM}
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} ${PROGRAM} failed (${status})")
endif()

string(REGEX MATCH "Machine:[ \t]+[^\r\n]*" machine "${headers}")
if(NOT machine MATCHES "Machine:[ \t]+${MACHINE}$")
  message(FATAL_ERROR "${PROGRAM} is not for ${MACHINE}: ${machine}")
endif()

string(REGEX MATCH "Requesting program interpreter: [^]\r\n]+" loader "${headers}")
string(REPLACE "Requesting program interpreter: " "" loader "${loader}")
if(NOT loader STREQUAL LOADER)
  message(FATAL_ERROR "${PROGRAM} asks for the loader '${loader}', not ${LOADER}")
endif()

get_filename_component(loader_name "${LOADER}" NAME)
set(c_library libc.so.6 libm.so.6 ${loader_name})
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" lines "${headers}")
set(needed)
set(foreign)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${line}")
  list(APPEND needed ${library})
  if(NOT library IN_LIST c_library)
    list(APPEND foreign ${library})
  endif()
endforeach()
message(STATUS "${PROGRAM} needs: ${loader} ${needed}")
if(foreign)
  message(FATAL_ERROR "needs shared libraries beyond the C library: ${foreign}")
endif()
if(NOT "libc.so.6" IN_LIST needed)
  message(FATAL_ERROR "does not ask for libc.so.6: not a dynamically linked program")
endif()
