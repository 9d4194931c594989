# The front door. `make run` builds the Release program and runs it in this
# terminal; `make test` installs what the tests need, builds every target and
# runs every test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: run build test deps unit e2e bench clean windows wine-test package

run: build
	./$(BUILD)/sievebench

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash tools/deps.sh

test: deps build unit e2e package wine-test

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE e2e

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L e2e

bench: build
	./$(BUILD)/bench/sieve_bench

# Windows: MinGW-w64 cross builds in build-win32 and build-win64, tested
# under Wine (unit tests, import table, x87 readings, the console in tmux)
# in a Wine prefix of their own (build-wine/).
windows:
	cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-win32 -j $(JOBS)
	cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-win64 -j $(JOBS)

wine-test: windows
	bash tools/wine-run.sh --init
	ctest --test-dir build-win32 --output-on-failure -j $(JOBS)
	ctest --test-dir build-win64 --output-on-failure -j $(JOBS)

# dist/: a ZIP per Windows target and a .tar.gz of the Linux build.
package: build windows
	bash tools/package.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-win32 build-win64 build-wine dist
