# The two commands of the README. Both install what is missing first (as root).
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

.PHONY: run test build deps configure clean format format-check bench sanitize-test fuzz-build fuzz fuzz-ci \
	package package-check

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_WARNINGS_AS_ERRORS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/src/designer/korvadovava-rozodaze ]; then \
		$(BUILD_DIR)/src/designer/korvadovava-rozodaze; \
	else \
		echo "The designer is not built yet."; \
	fi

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
