# 32-bit x86 Linux with Debian's g++-i686-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# The programs run directly on an x86-64 Linux machine whose kernel runs
# 32-bit programs, once the i386 C library (Debian's libc6:i386) is there;
# no emulator is needed. Floating point is x87 (the compiler's default).
set(SIEVEBENCH_LINUX_TRIPLE i686-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
