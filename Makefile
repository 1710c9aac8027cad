# Two entry points: `make test` (everything built with ASan+UBSan, every test under CTest, then the
# concurrent suites again under ThreadSanitizer) and
# `make run` (the optimised build and the SDK's main job). Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD_ROOT ?= build
CMAKE_FLAGS ?=
CTEST_ARGS ?=
# ccache lives outside the clone so later clones on the same machine reuse it; paths are
# rewritten relative to the clone so the cache hits across clones.
export CCACHE_DIR ?= $(HOME)/.cache/tavrin-ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_MAXSIZE ?= 10G
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1

.PHONY: test run deps build release tsan clean

deps:
	@bash scripts/install-deps.sh

# Sanitized build: memory faults and undefined behaviour fail the tests.
$(BUILD_ROOT)/asan/build.ninja: | deps
	cmake -S . -B $(BUILD_ROOT)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTAVRIN_SANITIZE=ON $(CMAKE_FLAGS)

build: deps $(BUILD_ROOT)/asan/build.ninja
	cmake --build $(BUILD_ROOT)/asan -j $(JOBS)

test: build
	cd $(BUILD_ROOT)/asan && ctest -j $(JOBS) --output-on-failure --timeout 300 $(CTEST_ARGS)
	$(MAKE) --no-print-directory tsan

# ThreadSanitizer run of the tests labelled "Concurrency".
$(BUILD_ROOT)/tsan/build.ninja: | deps
	cmake -S . -B $(BUILD_ROOT)/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTAVRIN_TSAN=ON $(CMAKE_FLAGS)

tsan: deps $(BUILD_ROOT)/tsan/build.ninja
	cmake --build $(BUILD_ROOT)/tsan -j $(JOBS) --target concurrency_tests
	cd $(BUILD_ROOT)/tsan && ctest -j $(JOBS) --output-on-failure --timeout 300 -L Concurrency $(CTEST_ARGS)

$(BUILD_ROOT)/release/build.ninja: | deps
	cmake -S . -B $(BUILD_ROOT)/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=ON $(CMAKE_FLAGS)

release: deps $(BUILD_ROOT)/release/build.ninja
	cmake --build $(BUILD_ROOT)/release -j $(JOBS)

# Until a stream can be published, the main job is the benchmark suite.
run: release
	@bash scripts/run-benchmarks.sh $(BUILD_ROOT)/release/bench

clean:
	rm -rf $(BUILD_ROOT)
