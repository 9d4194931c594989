cmake_minimum_required(VERSION 3.25)
# What a built program asks of the machine that runs it:
#   cmake -DFORMAT=elf -DTOOL=readelf -DPROGRAM=sievebench -DMACHINE=... -P check_executable.cmake
#   cmake -DFORMAT=pe -DTOOL=objdump -DPROGRAM=sievebench.exe -P check_executable.cmake
# elf: a Linux program for MACHINE (readelf's name of it), statically
#   linked: no program interpreter and no shared library, so any Linux
#   kernel of the processor runs it, whatever C library the machine has.
# pe: a Windows console-subsystem program that imports only DLLs shipped
#   with every Windows installation, KERNEL32 and the C runtime msvcrt.
# A libstdc++, libgcc, winpthread or C library here means the static
# linking broke.

# headers_of(ARGS...): the tool's report on PROGRAM, into `headers`.
function(headers_of)
  execute_process(COMMAND ${TOOL} ${ARGV} ${PROGRAM} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGV} ${PROGRAM} failed (${status})")
  endif()
  set(headers "${text}" PARENT_SCOPE)
endfunction()

# check_libraries(LINE_REGEX ALLOWED...): every library that a line of
# `headers` matching LINE_REGEX names (its first group) must be among
# ALLOWED, compared without case; the names go into `libraries`.
function(check_libraries line_regex)
  set(allowed)
  foreach(name IN LISTS ARGN)
    string(TOLOWER "${name}" name)
    list(APPEND allowed ${name})
  endforeach()
  string(REGEX MATCHALL "${line_regex}" lines "${headers}")
  set(found)
  set(foreign)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${line_regex}" "\\1" library "${line}")
    string(STRIP "${library}" library)
    list(APPEND found ${library})
    string(TOLOWER "${library}" lower)
    if(NOT lower IN_LIST allowed)
      list(APPEND foreign ${library})
    endif()
  endforeach()
  message(STATUS "${PROGRAM} needs: ${found}")
  if(foreign)
    message(FATAL_ERROR "${PROGRAM} needs libraries the machine may not have: ${foreign}")
  endif()
  set(libraries ${found} PARENT_SCOPE)
endfunction()

if(FORMAT STREQUAL "elf")
  headers_of(--file-header --program-headers --dynamic)
  string(REGEX MATCH "Machine:[ \t]+[^\r\n]*" machine "${headers}")
  if(NOT machine MATCHES "Machine:[ \t]+${MACHINE}$")
    message(FATAL_ERROR "${PROGRAM} is not for ${MACHINE}: ${machine}")
  endif()
  string(REGEX MATCH "Requesting program interpreter: [^]\r\n]+" loader "${headers}")
  if(loader OR headers MATCHES "[ \t]INTERP[ \t]")
    message(FATAL_ERROR "${PROGRAM} is dynamically linked: ${loader}")
  endif()
  check_libraries("Shared library: \\[([^]]+)\\]")
  if(libraries)
    message(FATAL_ERROR "${PROGRAM} needs shared libraries: ${libraries}")
  endif()
elseif(FORMAT STREQUAL "pe")
  headers_of(-p)
  if(NOT headers MATCHES "Subsystem[ \t]+00000003")
    string(REGEX MATCH "Subsystem[^\r\n]*" subsystem "${headers}")
    message(FATAL_ERROR "${PROGRAM} is not a console program: ${subsystem}")
  endif()
  check_libraries("DLL Name: ([^\r\n]+)" kernel32.dll msvcrt.dll)
  string(TOLOWER "${libraries}" libraries)
  if(NOT "kernel32.dll" IN_LIST libraries)
    message(FATAL_ERROR "${PROGRAM} does not import KERNEL32.dll: no import table read")
  endif()
else()
  message(FATAL_ERROR "FORMAT is elf or pe, not '${FORMAT}'")
endif()
