#!/usr/bin/env bash
# Packs the built programs into dist/ (git-ignored):
#   sievebench-VERSION-win32.zip, sievebench-VERSION-win64.zip
#     sievebench.exe and README.txt (CRLF line ends, for Notepad)
#   sievebench-VERSION-linux-x86_64.tar.gz,
#   sievebench-VERSION-linux-i686.tar.gz,
#   sievebench-VERSION-linux-aarch64.tar.gz,
#   sievebench-VERSION-linux-armhf.tar.gz,
#   sievebench-VERSION-linux-riscv64.tar.gz,
#   sievebench-VERSION-linux-ppc64le.tar.gz,
#   sievebench-VERSION-linux-s390x.tar.gz
#     sievebench and README
# each inside a folder of the archive's name. The programs are stripped
# copies of the Linux build (LINUX_BUILD, default build/), build-win32/,
# build-win64/ and build-<target>/ for each Linux cross target
# (make build windows i686 aarch64 armhf riscv64 ppc64le s390x):
#   tools/package.sh [LINUX_BUILD]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
linux_build=${1:-build}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no version in $linux_build/CMakeCache.txt" >&2; exit 1; }
dist=$PWD/dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist"

# readme HOW_TO_RUN: the text shared by every package.
readme() {
  cat <<EOF
sievebench $version

A console benchmark. It runs 50,000 passes of a Sieve of Eratosthenes over
the numbers 0 to 50,000 and shows how many primes it found (always 5133)
and how long the passes took, in whole milliseconds:

 50000 iterations
 5133 primes in 8421 ms.

Then it waits for a line: type anything and press Enter to end it.
Ctrl+C does not interrupt the run. The program takes no arguments, reads
and writes no files, and ends with exit code 0.

$1
EOF
}

require() {
  [ -f "$1" ] || {
    echo "package.sh: $1 is missing; run make build windows i686 aarch64 armhf riscv64 ppc64le s390x first" >&2
    exit 1
  }
}

for target in win32 win64; do
  case $target in
    win32) strip=i686-w64-mingw32-strip ;;
    win64) strip=x86_64-w64-mingw32-strip ;;
  esac
  require build-$target/sievebench.exe
  name=sievebench-$version-$target
  mkdir -p "$stage/$name"
  "$strip" -o "$stage/$name/sievebench.exe" build-$target/sievebench.exe
  readme "Run sievebench.exe from a Command Prompt, or open it from Explorer,
which gives it a console window of its own. It needs nothing else:
the runtime libraries are built in." | sed 's/$/\r/' >"$stage/$name/README.txt"
  rm -f "$dist/$name.zip"
  (cd "$stage" && zip -q -X -r "$dist/$name.zip" "$name")
  echo "dist/$name.zip"
done

# linux_package ARCH BUILD STRIP NOTE: a .tar.gz of BUILD/sievebench.
linux_package() {
  local arch=$1 build=$2 strip=$3 note=$4
  require "$build/sievebench"
  name=sievebench-$version-linux-$arch
  mkdir -p "$stage/$name"
  "$strip" -o "$stage/$name/sievebench" "$build/sievebench"
  readme "Run ./sievebench in a terminal. It draws on the terminal's screen and
puts the terminal back as it found it when it ends.$note" >"$stage/$name/README"
  tar -C "$stage" -czf "$dist/$name.tar.gz" --owner=0 --group=0 "$name"
  echo "dist/$name.tar.gz"
}

linux_package "$(uname -m)" "$linux_build" strip ""
# The cross builds link the C++ runtime in: the C library is all they need.
linux_package i686 build-i686 i686-linux-gnu-strip "

It is a 32-bit x86 program and needs only the C library. On a 64-bit
Debian or Ubuntu, that is the package libc6:i386."
linux_package aarch64 build-aarch64 aarch64-linux-gnu-strip "

It is a 64-bit Arm program (aarch64) and needs only the C library."
linux_package armhf build-armhf arm-linux-gnueabihf-strip "

It is a 32-bit Arm program (armhf: ARMv7 with hardware floating point, as
on a Raspberry Pi 2 or later) and needs only the C library."
linux_package riscv64 build-riscv64 riscv64-linux-gnu-strip "

It is a 64-bit RISC-V program (riscv64, RV64GC) and needs only the C
library."
linux_package ppc64le build-ppc64le powerpc64le-linux-gnu-strip "

It is a 64-bit little-endian POWER program (ppc64le, POWER8 or later) and
needs only the C library."
linux_package s390x build-s390x s390x-linux-gnu-strip "

It is a 64-bit IBM Z program (s390x) and needs only the C library."
