# 64-bit IBM Z Linux (big-endian) with Debian's g++-s390x-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# The test programs run under qemu-s390x.
set(SIEVEBENCH_LINUX_TRIPLE s390x-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR s390x)
set(SIEVEBENCH_LINUX_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
