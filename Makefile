# The two commands of the README. Both install what is missing first (as root; any other
# user is told which packages are missing and how to install them).
# `make run` installs, configures and builds only what the two programs need; `make test`
# and every other target build everything. Both share BUILD_DIR: each sets KVR_BUILD_TESTS,
# so either may follow the other.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
# Seconds each fuzz target runs: `make fuzz` for a while, CI briefly.
FUZZ_SECONDS ?= 120
FUZZ_CI_SECONDS ?= 10
# Any sanitizer report ends the process with an error, so the test fails.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0

CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DKVR_WARNINGS_AS_ERRORS=ON
RUN_TARGETS = korvadovava-rozodaze zdc

.PHONY: run run-build run-deps test build deps configure clean format format-check bench sanitize-test fuzz-build fuzz fuzz-ci \
	package package-check

deps:
	./scripts/install-deps test

run-deps:
	./scripts/install-deps run

configure: deps
	$(CMAKE_CONFIGURE) -DKVR_BUILD_TESTS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The designer and zdc alone: no tests, no benchmarks, none of their packages.
run-build: run-deps
	$(CMAKE_CONFIGURE) -DKVR_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)

run: run-build
	$(BUILD_DIR)/src/designer/korvadovava-rozodaze

bench: build
	./bench/run-benchmarks

# A .deb of both programs (CPack), in $(BUILD_DIR)/package; package-check inspects it.
package: build
	rm -f $(BUILD_DIR)/package/*.deb
	cd $(BUILD_DIR) && cpack -G DEB

package-check: package
	./scripts/package-check $(BUILD_DIR)/package

# The C++ sources clang-format keeps in the project's style; CI refuses a tree that differs.
FIND_FORMATTED = find src tests bench fuzz packaging -name '*.cpp' -o -name '*.h'

format:
	$(FIND_FORMATTED) | xargs clang-format -i

format-check: deps
	$(FIND_FORMATTED) | xargs clang-format --dry-run --Werror

# Everything built with AddressSanitizer and UndefinedBehaviorSanitizer, every test run.
sanitize-test: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKVR_WARNINGS_AS_ERRORS=ON -DKVR_SANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang): seeds and kept findings replayed, then each target fuzzed
# for FUZZ_SECONDS.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DKVR_FUZZ=ON -DKVR_BUILD_GUI=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_all zdc

fuzz: fuzz-build
	./fuzz/run $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

fuzz-ci: fuzz-build
	./fuzz/run $(FUZZ_BUILD_DIR) $(FUZZ_CI_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
