# WebAssembly with Debian's emscripten: its own CMake platform, with the
# compiler and linker run where they find node's modules (em++ runs
# JavaScript tools of its own through this machine's node), and the programs
# run under node for ctest.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# node 20's fetch stands in for the glue's own file loading and fails on a
# file path: the glue reads the module with the file system instead.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
