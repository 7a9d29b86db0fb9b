# The two commands of the README. Both install what is missing first (as root).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean format bench package package-check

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

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
