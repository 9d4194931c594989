# 32-bit Arm Linux, hard-float (Debian's armhf: ARMv7 with VFPv3-D16, no
# NEON in the baseline) with Debian's g++-arm-linux-gnueabihf:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# The test programs run under qemu-arm, whose default processor has NEON.
set(SIEVEBENCH_LINUX_TRIPLE arm-linux-gnueabihf)
set(SIEVEBENCH_LINUX_PROCESSOR armhf)
set(SIEVEBENCH_LINUX_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
