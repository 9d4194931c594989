# 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The test programs run under qemu-aarch64.
set(SIEVEBENCH_LINUX_TRIPLE aarch64-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR aarch64)
set(SIEVEBENCH_LINUX_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
