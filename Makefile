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

.PHONY: run install build check test deps lint unit e2e bench clean windows wine-test package \
  package-test \
  reliability sanitize fuzz-build fuzz-smoke fuzz \
  ports-test clang clang-test libcxx libcxx-test web web-test serve web-e2e $(CROSS) \
  $(CROSS:%=%-test)

# No tests and no benchmark, so GoogleTest is not needed, and only the
# program is compiled. The build talks into build-run/build.log, shown only
# when it fails; a one-line note stands in for it, and on a terminal the
# program's first line takes its place.
RUN_NOTE := Building the program in $(RUN_BUILD)/ ...
run:
	@mkdir -p $(RUN_BUILD)
	@if [ -t 1 ]; then printf '%s' '$(RUN_NOTE)'; else echo '$(RUN_NOTE)'; fi
	@{ cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DSIEVEBENCH_TESTS=OFF \
	     -DSIEVEBENCH_BENCH=OFF && \
	   cmake --build $(RUN_BUILD) -j $(JOBS) --target sievebench; } >$(RUN_BUILD)/build.log 2>&1 || \
	  { echo; cat $(RUN_BUILD)/build.log; exit 1; }
	@if [ -t 1 ]; then printf '\r\033[K'; fi
	@./$(RUN_BUILD)/sievebench

# The program (stripped), its manual page, README and licence under PREFIX
# (staged under DESTDIR when set), built as `make run` builds it; as quiet
# as `make run`: a one-line note, the log (build-run/install.log) shown only
# when something fails.
PREFIX := /usr/local
install:
	@mkdir -p $(RUN_BUILD)
	@echo 'Building the program in $(RUN_BUILD)/ and installing it under $(DESTDIR)$(PREFIX)/ ...'
	@{ cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DSIEVEBENCH_TESTS=OFF \
	     -DSIEVEBENCH_BENCH=OFF && \
	   cmake --build $(RUN_BUILD) -j $(JOBS) --target sievebench && \
	   DESTDIR='$(DESTDIR)' cmake --install $(RUN_BUILD) --prefix '$(PREFIX)' --strip; \
	 } >$(RUN_BUILD)/install.log 2>&1 || { cat $(RUN_BUILD)/install.log; exit 1; }

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash tools/deps.sh

test: deps lint build unit e2e package package-test wine-test reliability ports-test web-test \
  web-e2e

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

# The benchmark (bench/sieve_bench.cpp; README, section `make bench`),
# built quietly in build/ with the program beside it, so that build/ can be
# installed afterwards (its log in build/bench-build.log, shown only when
# the build fails) and run with ARGS: `make bench ARGS='--rounds 9'`,
# `make bench ARGS=--help`. Once build-web/ holds the WebAssembly build of
# the benchmark, its rows run under node in the same rounds (WEB_BENCH_ROWS):
# the plain path in the module without SIMD, simd128 in its twin with SIMD;
# not with --path, which times that path alone with the floor and the
# reference, nor with --alone, which runs one kernel and nothing else.
BENCH_NOTE := Building sieve_bench and the program in $(BUILD)/ ...
WEB_BENCH := build-web/bench/sieve_bench.js
WEB_BENCH_RUN := node --no-experimental-fetch $(WEB_BENCH)
WEB_BENCH_SIMD_RUN := node --no-experimental-fetch build-web/bench/sieve_bench_simd.js
WEB_BENCH_ROWS := $(if $(wildcard $(WEB_BENCH)),--row wasm-plain '$(WEB_BENCH_RUN) --path plain --alone project' \
  --row wasm-simd128 '$(WEB_BENCH_SIMD_RUN) --path simd128 --alone project')
ARGS :=
bench:
	@mkdir -p $(BUILD)
	@if [ -t 1 ]; then printf '%s' '$(BENCH_NOTE)'; else echo '$(BENCH_NOTE)'; fi
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CONFIG) && \
	   cmake --build $(BUILD) -j $(JOBS) --target sieve_bench sievebench; \
	 } >$(BUILD)/bench-build.log 2>&1 || \
	  { echo; cat $(BUILD)/bench-build.log; exit 1; }
	@if [ -t 1 ]; then printf '\r\033[K'; fi
	@./$(BUILD)/bench/sieve_bench $(if $(filter --path --alone,$(ARGS)),,$(WEB_BENCH_ROWS)) $(ARGS)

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

# dist/: CPack's packages of every build (cmake/packaging.cmake): a .tar.gz
# and a .deb per Linux target, a ZIP per Windows target, the web page's
# site as a ZIP (cmake/web.cmake), and SHA256SUMS. The builds it packs are
# made first (make build, windows, the cross targets and web), one line
# each as it goes with the seconds it took, their messages kept in
# build/package.log and each CPack's in build-*/cpack.log, shown only when
# something fails. MAINTAINER, "Name
# <address>", is the Debian packages' maintainer; left empty, the packages
# say that it is unset (cmake/packaging.cmake).
PACKAGE_BUILDS := $(BUILD) $(CROSS:%=build-%) build-win32 build-win64
PACKAGE_LOG := $(BUILD)/package.log
MAINTAINER :=
package:
	@mkdir -p $(BUILD)
	@echo 'Building the native, Linux cross, Windows and web programs and packing them into dist/'
	@echo '(4 to 6 minutes from a clean tree on the machine of the README, under a minute once built):'
	@: >$(PACKAGE_LOG)
	@for t in build windows $(CROSS) web; do \
	  case $$t in \
	    build) what='native build in $(BUILD)/' ;; \
	    windows) what='Windows builds in build-win32/ and build-win64/' ;; \
	    web) what='web build in build-web/' ;; \
	    *) what="Linux $$t build in build-$$t/" ;; \
	  esac; \
	  printf '  %s ...' "$$what"; \
	  start=$$(date +%s); \
	  $(MAKE) --no-print-directory $$t >>$(PACKAGE_LOG) 2>&1 || \
	    { echo; cat $(PACKAGE_LOG); exit 1; }; \
	  echo " $$(( $$(date +%s) - start )) s"; \
	done
	@rm -rf dist
	@mkdir -p dist
	@for b in $(PACKAGE_BUILDS); do \
	  rm -rf $$b/cpack; \
	  cpack --config $$b/CPackConfig.cmake -B $$b/cpack \
	    $(if $(MAINTAINER),-D 'CPACK_PACKAGE_CONTACT=$(MAINTAINER)') >$$b/cpack.log 2>&1 || \
	    { cat $$b/cpack.log; exit 1; }; \
	  find $$b/cpack -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.deb' -o -name '*.zip' \) \
	    -exec cp {} dist/ \; ; \
	done
	@cmake --build build-web --target web_zip >>$(PACKAGE_LOG) 2>&1 || { cat $(PACKAGE_LOG); exit 1; }
	@cp build-web/sievebench-*-web.zip dist/
	@cd dist && sha256sum -- * >SHA256SUMS
	@echo "dist/: $$(ls dist | grep -vcx SHA256SUMS) packages and SHA256SUMS"

# The packages as a user meets them: lintian on each .deb, each .deb
# installed into a throwaway root and each archive's program run in tmux
# from an empty root (other processors under qemu-user), and make install
# and cmake --install into a staging directory.
package-test: package
	python3 tests/package/package_test.py dist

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
# the native build (build-clang: its unit tests and the terminal cases),
# clang-14 with LLVM's C++ library, libc++ (build-libcxx: its unit tests), and
# Linux cross builds with Debian's cross compilers (build-<target>): i686,
# whose programs run here directly on the i386 C library (unit tests,
# executable check, every terminal case), and aarch64, armhf, riscv64,
# ppc64le and s390x, whose programs run under qemu-user (unit tests,
# executable check, one whole run in tmux).
ports-test: clang-test libcxx-test $(CROSS:%=%-test)

clang: deps
	CXX=clang++-14 cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-clang -j $(JOBS)

clang-test: clang
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -R '^e2e_'

# libc++ includes fewer standard headers inside others than libstdc++ does,
# so a file that uses one it does not include fails to build here. GoogleTest
# is built from its sources for it, as the system's is built for libstdc++.
# The store trace is left out: it checks the pass's object code, which
# build-clang's already checks, and the pass uses nothing of the library.
LIBCXX := -stdlib=libc++
libcxx: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-libcxx -DCMAKE_BUILD_TYPE=Release $(CONFIG) \
	  -DCMAKE_CXX_FLAGS=$(LIBCXX) -DCMAKE_EXE_LINKER_FLAGS=$(LIBCXX) \
	  -DSIEVEBENCH_GTEST_FROM_SOURCE=ON >/dev/null
	cmake --build build-libcxx -j $(JOBS)

libcxx-test: libcxx
	ctest --test-dir build-libcxx --output-on-failure -j $(JOBS) -LE e2e -E '^sieve_pass_store_trace$$'

# The Linux cross builds: build-<target> with the target's toolchain file.
$(CROSS): deps
	cmake -S . -B build-$@ -DCMAKE_TOOLCHAIN_FILE=cmake/$(toolchain_$@).cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-$@ -j $(JOBS)

$(CROSS:%=%-test): %-test: %
	ctest --test-dir build-$* --output-on-failure -j $(JOBS)

# The browser build: WebAssembly with Debian's emscripten, in build-web/.
web: deps
	cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null
	cmake --build build-web -j $(JOBS)

# The browser build's unit tests under node (label unit): the unit, golden
# and edge-table tests and the sieve's counting tests against both cores,
# the plain one and the one with SIMD, and the benchmark's smoke runs.
web-test: web
	ctest --test-dir build-web --output-on-failure -j $(JOBS) -L unit

# The page on this machine only: http://127.0.0.1:$(SERVE_PORT)/ (a Worker
# does not start from a file:// page). Ctrl+C stops it. As quiet as `make
# run`: a note while the web build is made (its messages in
# build-web/serve-build.log, shown only when it fails), a line on where it
# serves, and the server's own first line.
SERVE_PORT := 8000
SERVE_LOG := build-web/serve-build.log
serve:
	@mkdir -p build-web
	@if [ -t 1 ]; then printf '%s' 'Building the web page in build-web/ ...'; \
	 else echo 'Building the web page in build-web/ ...'; fi
	@$(MAKE) --no-print-directory web >$(SERVE_LOG) 2>&1 || { echo; cat $(SERVE_LOG); exit 1; }
	@if [ -t 1 ]; then printf '\r\033[K'; fi
	@echo "Serving build-web/site/ at http://127.0.0.1:$(SERVE_PORT)/ - Ctrl+C stops."
	@cd build-web/site && exec python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1

# The page in Debian's Chromium (headless), driven by puppeteer-core
# (tests/web, installed by make deps), served from localhost by the tests
# themselves; its scenarios also in Firefox ESR and WebKit (engine_*_test,
# tests/web/engines.mjs) and dead keys typed under Xvfb; and the page's pure
# parts under node. node runs the files side by side, one process each.
WEB_TESTS := tests/web/screen_model_test.mjs tests/web/asyncify_test.mjs tests/web/page_test.mjs \
  tests/web/page_input_test.mjs tests/web/results_store_test.mjs tests/web/share_text_test.mjs \
  tests/web/page_keep_test.mjs \
  tests/web/engine_chromium_test.mjs tests/web/engine_firefox_test.mjs tests/web/engine_webkit_test.mjs \
  tests/web/page_worker_test.mjs tests/web/page_screen_test.mjs
# The dead keys run after the rest, on their own: a browser that is short of
# processor time (a dozen others beside it) can take an X key event before
# its input method has seen the dead key before it, and type it bare.
WEB_DEAD_KEY_TESTS := tests/web/page_dead_keys_test.mjs
web-e2e: web
	node --test $(WEB_TESTS)
	node --test $(WEB_DEAD_KEY_TESTS)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-win32 build-win64 build-wine build-asan build-fuzz \
	  build-clang build-libcxx $(CROSS:%=build-%) build-lint build-web dist
