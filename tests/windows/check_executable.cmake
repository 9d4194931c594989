cmake_minimum_required(VERSION 3.25)
# cmake -DOBJDUMP=... -DPROGRAM=sievebench.exe -P check_executable.cmake
# Fails unless PROGRAM is a console-subsystem executable and every DLL that
# it imports ships with every Windows installation: KERNEL32 and the C
# runtime msvcrt. A libstdc++, libgcc or winpthread DLL here means the
# static linking of the runtimes broke.
set(system_dlls kernel32.dll msvcrt.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed (${status})")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000003")
  string(REGEX MATCH "Subsystem[^\r\n]*" subsystem "${headers}")
  message(FATAL_ERROR "${PROGRAM} is not a console program: ${subsystem}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${headers}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM}: no import table found")
endif()

set(imported)
set(imported_lower)
set(foreign)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll_lower)
  list(APPEND imported ${dll})
  list(APPEND imported_lower ${dll_lower})
  if(NOT dll_lower IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
endforeach()
message(STATUS "${PROGRAM} imports: ${imported}")
if(foreign)
  message(FATAL_ERROR "imports DLLs that are not part of Windows: ${foreign}")
endif()
if(NOT "kernel32.dll" IN_LIST imported_lower)
  message(FATAL_ERROR "does not import KERNEL32.dll")
endif()
