cmake_minimum_required(VERSION 3.25)
# cmake -DOBJDUMP=... -DOBJECT=sieve_benchmark.cpp.obj -P check_x87_readings.cmake
#
# On 32-bit x86 all floating point is x87, and TimeOfDay returns its 80-bit
# result in st(0). The benchmark must round each reading to a 64-bit double
# before the difference is taken; kept in a register (or spilled as 80 bits)
# a reading would carry bits that the double does not have, and the printed
# time would differ from the 64-bit builds. So in the compiled routine the
# first x87 instruction after each of the two calls to TimeOfDay must be
# fstpl: store st(0) to memory as a double and pop it.
execute_process(COMMAND ${OBJDUMP} -dr -C --no-show-raw-insn ${OBJECT}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -dr ${OBJECT} failed (${status})")
endif()

string(FIND "${listing}" "<RunSieveBenchmark()>:" start)
if(start EQUAL -1)
  message(FATAL_ERROR "RunSieveBenchmark() not found in ${OBJECT}")
endif()
string(SUBSTRING "${listing}" ${start} -1 body)
string(FIND "${body}" "\n\n" end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${body}" 0 ${end} body)
endif()
string(REPLACE "\n" ";" lines "${body}")

set(calls 0)
set(awaiting FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "DISP32[ \t]+TimeOfDay\\(\\)")
    math(EXPR calls "${calls} + 1")
    set(awaiting TRUE)
  elseif(awaiting AND line MATCHES ":[ \t]+(f[a-z0-9]+)")
    set(instruction ${CMAKE_MATCH_1})
    if(NOT instruction STREQUAL "fstpl")
      message(FATAL_ERROR "reading ${calls} of TimeOfDay is used as ${instruction}, "
                          "not stored as a 64-bit double first:\n${line}")
    endif()
    message(STATUS "reading ${calls}: ${line}")
    set(awaiting FALSE)
  endif()
endforeach()
if(NOT calls EQUAL 2)
  message(FATAL_ERROR "expected two calls to TimeOfDay in RunSieveBenchmark(), found ${calls}")
endif()
if(awaiting)
  message(FATAL_ERROR "the second reading of TimeOfDay is never stored")
endif()
