# 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# On an x86-64 machine the test programs run under qemu-user (Debian's
# qemu-user), with the cross packages' C library as the target's root
# (-L), so ctest runs them like native ones.
set(SIEVEBENCH_LINUX_TRIPLE aarch64-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

find_program(SIEVEBENCH_QEMU_AARCH64 qemu-aarch64)
if(SIEVEBENCH_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SIEVEBENCH_QEMU_AARCH64} -L ${SIEVEBENCH_LINUX_SYSROOT})
else()
  message(WARNING "qemu-aarch64 not found (Debian package qemu-user): the aarch64 "
                  "programs build but their tests cannot run here")
endif()
