# Shared part of the MinGW-w64 cross toolchains (Debian's g++-mingw-w64-*).
# The including file sets SIEVEBENCH_MINGW_TRIPLE and SIEVEBENCH_MINGW_PROCESSOR.
#
# The executables must run on a plain Windows installation: the C++ and GCC
# runtimes and winpthread are linked statically (-static), so the only DLLs
# imported are KERNEL32 and msvcrt, which ship with Windows (no libstdc++-6,
# libgcc_s or libwinpthread-1 DLL). tests/windows checks the import table.
#
# Thread model posix: GCC 12's win32 model has no std::mutex, which
# GoogleTest needs; the program itself starts no thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${SIEVEBENCH_MINGW_PROCESSOR})

set(_triple ${SIEVEBENCH_MINGW_TRIPLE})
# The -posix variants name the thread model outright, whatever the
# alternatives system points the plain names at.
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_triple}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${_triple}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Console subsystem; everything from the toolchain linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mconsole -static -static-libgcc -static-libstdc++")

# Test programs run under Wine, in a prefix of the project's own.
get_filename_component(_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_source_dir}/tools/wine-run.sh)
