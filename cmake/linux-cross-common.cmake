# Shared part of the Linux cross toolchains (Debian's g++-<triple> cross
# compilers, whose C library and headers live in /usr/<triple>). The
# including file sets SIEVEBENCH_LINUX_TRIPLE and SIEVEBENCH_LINUX_PROCESSOR,
# and SIEVEBENCH_LINUX_QEMU (qemu-user's program for the processor) where
# the build machine cannot run the target's programs itself.
#
# The program itself is linked statically, C library included
# (CMakeLists.txt), so it needs nothing of the machine that runs it but a
# Linux kernel; tests/check_executable.cmake checks it. The test programs
# link only the C++ and GCC runtimes statically and run on the cross
# packages' C library.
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

# On an x86-64 machine the test programs of another processor run under
# qemu-user (Debian's qemu-user), with the cross packages' C library as the
# target's root (-L), so ctest runs them like native ones.
if(DEFINED SIEVEBENCH_LINUX_QEMU)
  find_program(SIEVEBENCH_QEMU_${SIEVEBENCH_LINUX_PROCESSOR} ${SIEVEBENCH_LINUX_QEMU})
  if(SIEVEBENCH_QEMU_${SIEVEBENCH_LINUX_PROCESSOR})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SIEVEBENCH_QEMU_${SIEVEBENCH_LINUX_PROCESSOR}}
        -L ${SIEVEBENCH_LINUX_SYSROOT})
  else()
    message(WARNING "${SIEVEBENCH_LINUX_QEMU} not found (Debian package qemu-user): the "
                    "${SIEVEBENCH_LINUX_PROCESSOR} programs build but their tests cannot run here")
  endif()
endif()
