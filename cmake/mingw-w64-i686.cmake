# 32-bit Windows (console subsystem) with MinGW-w64: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Floating point here is x87 throughout (-march=pentiumpro, -mfpmath=387 are
# the compiler's defaults and are left alone).
set(SIEVEBENCH_MINGW_TRIPLE i686-w64-mingw32)
set(SIEVEBENCH_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
