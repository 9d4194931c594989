# 64-bit RISC-V Linux (RV64GC, the lp64d ABI) with Debian's
# g++-riscv64-linux-gnu:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
# The test programs run under qemu-riscv64.
set(SIEVEBENCH_LINUX_TRIPLE riscv64-linux-gnu)
set(SIEVEBENCH_LINUX_PROCESSOR riscv64)
set(SIEVEBENCH_LINUX_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
