# 64-bit little-endian POWER Linux (POWER8 and later, Debian's ppc64el) with
# Debian's g++-powerpc64le-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc64le-linux-gnu.cmake
# The test programs run under qemu-ppc64le.
set(SIEVEBENCH_LINUX_TRIPLE powerpc64le-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR ppc64le)
set(SIEVEBENCH_LINUX_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
