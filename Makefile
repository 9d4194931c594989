# The front door. `make run` builds the Release program and runs it in this
# terminal; `make test` installs what the tests need, builds every target and
# runs every test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: run build test deps unit e2e bench clean

run: build
	./$(BUILD)/sievebench

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash tools/deps.sh

test: deps build unit e2e

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE e2e

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -L e2e

bench: build
	./$(BUILD)/bench/sieve_bench

clean:
	rm -rf $(BUILD)
