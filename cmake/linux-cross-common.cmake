# Shared part of the Linux cross toolchains (Debian's g++-<triple> cross
# compilers, whose C library and headers live in /usr/<triple>). The
# including file sets SIEVEBENCH_LINUX_TRIPLE and SIEVEBENCH_LINUX_PROCESSOR.
#
# The C++ and GCC runtimes are linked statically, so the program needs only
# the target's C library (libc.so.6, libm.so.6 and the dynamic loader) on the
# machine that runs it: no libstdc++ or libgcc_s of the target's kind has to
# be installed there. tests/cross checks what the program asks for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SIEVEBENCH_LINUX_PROCESSOR})

set(_triple ${SIEVEBENCH_LINUX_TRIPLE})
set(CMAKE_C_COMPILER ${_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_triple}-g++)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_triple}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_triple}-objdump CACHE FILEPATH "")
set(CMAKE_READELF ${_triple}-readelf CACHE FILEPATH "")

# The sysroot of Debian's cross packages: libraries, headers and CMake
# packages of the target come from there, programs from the build machine.
set(SIEVEBENCH_LINUX_SYSROOT /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH ${SIEVEBENCH_LINUX_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
