# The front door. `make run` builds the Release program alone (a C++
# compiler, CMake and make are all it needs) and runs it in this terminal;
# `make check` builds natively and runs the unit tests, the inner loop;
# `make test` installs what the tests need, builds every target and runs
# every test.
BUILD := build
RUN_BUILD := build-run
JOBS := $(shell nproc)
# The Linux cross targets and their toolchain files in cmake/.
CROSS := i686 aarch64 armhf riscv64 ppc64le s390x
toolchain_i686 := i686-linux-gnu
toolchain_aarch64 := aarch64-linux-gnu
toolchain_armhf := arm-linux-gnueabihf
toolchain_riscv64 := riscv64-linux-gnu
toolchain_ppc64le := powerpc64le-linux-gnu
toolchain_s390x := s390x-linux-gnu
# Every build that `make test` makes treats a warning as an error.
CONFIG := -DSIEVEBENCH_WERROR=ON

.PHONY: run build check test deps lint unit e2e bench clean windows wine-test package \
  reliability sanitize fuzz-build fuzz-smoke fuzz \
  ports-test clang clang-test $(CROSS) $(CROSS:%=%-test)

# No tests and no benchmark, so GoogleTest is not needed, and only the
# program is compiled.
run:
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DSIEVEBENCH_TESTS=OFF \
	  -DSIEVEBENCH_BENCH=OFF >/dev/null
	cmake --build $(RUN_BUILD) -j $(JOBS) --target sievebench
	./$(RUN_BUILD)/sievebench

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash tools/deps.sh

test: deps lint build unit e2e package wine-test reliability ports-test

# clang-format over every C++ file, clang-tidy over src/ (.clang-tidy).
lint: deps
	bash tools/lint.sh

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE e2e

# The unit tests of the native build, without the terminal, Windows and
# reliability runs.
check: unit

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L e2e

bench: build
	./$(BUILD)/bench/sieve_bench

# Windows: MinGW-w64 cross builds in build-win32 and build-win64, tested
# under Wine (unit tests, golden digests, import table, the console in tmux)
# in a Wine prefix of their own (build-wine/).
windows:
	cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-win32 -j $(JOBS)
	cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-win64 -j $(JOBS)

wine-test: windows
	bash tools/wine-run.sh --init
	ctest --test-dir build-win32 --output-on-failure -j $(JOBS)
	ctest --test-dir build-win64 --output-on-failure -j $(JOBS)

# dist/: a ZIP per Windows target and a .tar.gz per Linux build.
package: build windows $(CROSS)
	bash tools/package.sh $(BUILD)

# Reliability: everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), its unit tests and its runs in odd
# terminals (not the fault signal, which the sanitizer takes over, nor
# valgrind); then a short run of every fuzz target (build-fuzz, clang).
# `make fuzz` runs them for FUZZ_SECONDS each.
SMOKE_FUZZ_SECONDS := 30
FUZZ_SECONDS := 600
FUZZ_RUN_SECONDS ?= $(SMOKE_FUZZ_SECONDS)

reliability: sanitize fuzz-smoke

sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIEVEBENCH_SANITIZE=ON $(CONFIG) \
	  -DSIEVEBENCH_BENCH=OFF >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L reliability -LE 'fault|valgrind'

fuzz-build: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSIEVEBENCH_FUZZ=ON -DSIEVEBENCH_TESTS=OFF -DSIEVEBENCH_BENCH=OFF $(CONFIG) \
	  -DSIEVEBENCH_FUZZ_SECONDS=$(FUZZ_RUN_SECONDS) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

fuzz-smoke:
	$(MAKE) fuzz-build FUZZ_RUN_SECONDS=$(SMOKE_FUZZ_SECONDS)
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS) -L fuzz

fuzz:
	$(MAKE) fuzz-build FUZZ_RUN_SECONDS=$(FUZZ_SECONDS)
	ctest --test-dir build-fuzz --output-on-failure -V -j $(JOBS) -L fuzz

# Other compilers and targets, all in `make test` (ports-test): clang-14 for
# the native build (build-clang: its unit tests and the terminal cases), and
# Linux cross builds with Debian's cross compilers (build-<target>): i686,
# whose programs run here directly on the i386 C library (unit tests,
# executable check, every terminal case), and aarch64, armhf, riscv64,
# ppc64le and s390x, whose programs run under qemu-user (unit tests,
# executable check, one whole run in tmux).
ports-test: clang-test $(CROSS:%=%-test)

clang: deps
	CXX=clang++-14 cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-clang -j $(JOBS)

clang-test: clang
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -R '^e2e_'

# The Linux cross builds: build-<target> with the target's toolchain file.
$(CROSS): deps
	cmake -S . -B build-$@ -DCMAKE_TOOLCHAIN_FILE=cmake/$(toolchain_$@).cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-$@ -j $(JOBS)

$(CROSS:%=%-test): %-test: %
	ctest --test-dir build-$* --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-win32 build-win64 build-wine build-asan build-fuzz \
	  build-clang $(CROSS:%=build-%) build-lint dist
