#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing. As root it runs apt-get; otherwise it says what to run
# and fails.
set -euo pipefail

# Packages by architecture; i386 ones need the architecture enabled first.
packages=(
  cmake g++ make libgtest-dev tmux valgrind clang-format clang-tidy python3
  # Fuzz targets: clang with libFuzzer and the sanitizer runtimes.
  clang-14 libclang-rt-14-dev
  # The libc++ build (make libcxx): LLVM's C++ library, which hides fewer
  # standard headers inside others than libstdc++ does.
  libc++-14-dev libc++abi-14-dev
  # Windows builds: MinGW-w64 cross compilers, GoogleTest sources to build
  # for them, Wine to run them (wine64 runs both; wine32 below for 32-bit),
  # zip for the packages.
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine64 zip
  # Linux cross builds: aarch64, whose programs run under qemu-user, and
  # i686, whose programs run here on the i386 C library alone (the C++
  # runtime is linked in). Not g++-multilib: it conflicts with the aarch64
  # cross compiler.
  g++-aarch64-linux-gnu qemu-user g++-i686-linux-gnu
  # The other Linux processors, all under qemu-user: 32-bit Arm (armhf),
  # RISC-V, little-endian POWER and big-endian IBM Z; the locale sources,
  # from which localedef writes a big-endian C.UTF-8 for the IBM Z tests.
  g++-arm-linux-gnueabihf g++-riscv64-linux-gnu g++-powerpc64le-linux-gnu g++-s390x-linux-gnu
  locales
  # The packages' tests: the emulators as static programs, to run inside an
  # empty root; lintian for the Debian packages;
  # mandoc for the manual page.
  qemu-user-static lintian mandoc
  # The light-theme screenshot: a real xterm under Xvfb, shot with
  # ImageMagick's import.
  xvfb xterm imagemagick
  # Keys typed on that xterm's keyboard (line wrapping as found).
  xdotool
  # The browser build: Debian's emscripten (its WebAssembly compiler and
  # libraries), node to run its tests, and a real Chromium for the page,
  # with the monospace font the page asks for first (DejaVu Sans Mono: every
  # glyph of the console's code page).
  emscripten nodejs chromium fonts-dejavu-core
  # The page's scenarios in the two other engines: Firefox ESR (driven by
  # puppeteer-core over WebDriver BiDi) and WebKit (WebKitWebDriver and its
  # MiniBrowser, under Xvfb); setxkbmap for a keyboard layout with dead
  # keys on that display.
  firefox-esr webkit2gtk-driver x11-xkb-utils
)
packages_i386=(wine32 libc6)

if [ -n "${SIEVEBENCH_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$SIEVEBENCH_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

# The web page's tests drive Chromium and Firefox with puppeteer-core and
# WebKit's WebDriver with selenium-webdriver, from npm, pinned by
# tests/web/package-lock.json: installed with `npm ci` into
# tests/web/node_modules, again only when the lock file has changed since.
install_web_test_packages() {
  local web stamp
  web="$(dirname "$0")/../tests/web"
  stamp=$web/node_modules/.sievebench-lock
  # Debian's own nodejs leaves npm to a package of its own; other builds of
  # nodejs bring npm and conflict with that package.
  if ! command -v npm >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "npm is missing. Run as root: apt-get install -y npm" >&2
      exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm
  fi
  if [ -f "$stamp" ] && cmp -s "$web/package-lock.json" "$stamp"; then return 0; fi
  echo "npm ci in $web"
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$stamp"
}

missing=()
for package in "${packages[@]}" "${packages_i386[@]/%/:i386}"; do
  [ -z "$package" ] && continue
  [ "$package" = ":i386" ] && continue
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  install_web_test_packages
  exit 0
fi

needs_i386=false
for package in "${missing[@]}"; do
  case "$package" in *:i386) needs_i386=true ;; esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  $needs_i386 && echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if $needs_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
install_web_test_packages
