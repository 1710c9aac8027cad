# Two entry points: `make test` (everything built with ASan+UBSan, every test under CTest, then the
# concurrent suites again under ThreadSanitizer) and
# `make run` (the optimised build and the SDK's main job: the loopback example against the embedded
# test backend). Both install what is missing first; `make bench` runs the benchmarks.
# Jobs: one per core, but no more than one per GB of available memory. Heavy steps (test compiles,
# links) have smaller Ninja pools of their own, sized from memory when a tree is configured
# (cmake/BuildPools.cmake); the line printed before each build gives both and their reasons.
CORES := $(shell nproc)
AVAILABLE_MB := $(shell awk '/^MemAvailable:/ {print int($$2 / 1024)}' /proc/meminfo 2>/dev/null || echo 0)
ifeq ($(origin JOBS),undefined)
  JOBS := $(shell c=$(CORES); m=$$(( $(AVAILABLE_MB) / 1024 )); [ $$m -ge 1 ] || m=1; [ $$m -lt $$c ] && echo $$m || echo $$c)
  JOBS_REASON := $(CORES) cores, $(shell echo $(AVAILABLE_MB) | awk '{printf "%.1f", $$1 / 1024}') GB available: one per core and per GB
else
  JOBS_REASON := set by JOBS
endif
BUILD_ROOT ?= build
CMAKE_FLAGS ?=
CTEST_ARGS ?=
# ccache lives outside the clone so later clones on the same machine reuse it; paths are
# rewritten relative to the clone so the cache hits across clones.
export CCACHE_DIR ?= $(HOME)/.cache/tavrin-ccache
export CCACHE_BASEDIR := $(CURDIR)
# Clones in other folders share the cache: the working directory and the macro prefix map (which
# only makes __FILE__ relative, the same text in every clone) stay out of the hash.
export CCACHE_NOHASHDIR := 1
export CCACHE_IGNOREOPTIONS := -fmacro-prefix-map=*
export CCACHE_MAXSIZE ?= 10G
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp
# SDK contexts made without options send telemetry to their default host, a name under example.com that
# the machine's resolver is asked for: one that stalls gives up within a second, well before a context's
# stop stops waiting (4 s) for the thread that sends.
export RES_OPTIONS ?= timeout:1 attempts:1

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
INTEROP_CORPUS ?=

.PHONY: test run bench bench-job deps build release tsan fuzz clean

deps:
	@bash scripts/install-deps.sh

# configure(<folder>, <options>): configures the folder when it has no build yet or when its options
# (CMAKE_FLAGS included) differ from the last configure's; the cache is then started afresh, so the
# build holds exactly what was asked for, and ninja rebuilds only what the change touches.
define configure
	@opts='$(strip $(2) $(CMAKE_FLAGS))'; \
	if [ ! -f $(1)/build.ninja ] || [ "$$(cat $(1)/.tavrin-options 2>/dev/null)" != "$$opts" ]; then \
	  rm -f $(1)/CMakeCache.txt; \
	  cmake -S . -B $(1) -G Ninja $(2) $(CMAKE_FLAGS) && echo "$$opts" > $(1)/.tavrin-options; \
	fi
endef

# announce(<folder>): the one line before a build that says how many jobs it runs, and why.
define announce
	@echo "tavrin: building $(1) with $(JOBS) jobs ($(JOBS_REASON)); $$(cat $(1)/tavrin-build-pools.txt 2>/dev/null)"
endef

# Sanitized builds: -O1 keeps the sanitized tests fast; variable tracking (locations of variables in
# optimised code) costs a fifth of the compile time and is left out, the rest of the debug
# information (types, lines, inlining) stays.
SANITIZED_FLAGS_DEBUG := -O1 -g -fno-var-tracking
ASAN_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZED_FLAGS_DEBUG)" -DTAVRIN_SANITIZE=ON \
  -DTAVRIN_BUILD_BENCH=ON -DTAVRIN_INTEROP_CORPUS=$(INTEROP_CORPUS)
TSAN_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZED_FLAGS_DEBUG)" -DTAVRIN_TSAN=ON
RELEASE_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=ON

# Sanitized build: memory faults and undefined behaviour fail the tests.
build: deps
	$(call configure,$(BUILD_ROOT)/asan,$(ASAN_OPTIONS_CMAKE))
	$(call announce,$(BUILD_ROOT)/asan)
	cmake --build $(BUILD_ROOT)/asan -j $(JOBS)

test: build
	cd $(BUILD_ROOT)/asan && ctest -j $(JOBS) --output-on-failure --timeout 300 $(CTEST_ARGS)
	$(MAKE) --no-print-directory tsan

# ThreadSanitizer run of the tests labelled "Concurrency".
tsan: deps
	$(call configure,$(BUILD_ROOT)/tsan,$(TSAN_OPTIONS_CMAKE))
	$(call announce,$(BUILD_ROOT)/tsan)
	cmake --build $(BUILD_ROOT)/tsan -j $(JOBS) --target concurrency_tests
	cd $(BUILD_ROOT)/tsan && ctest -j $(JOBS) --output-on-failure --timeout 300 -L Concurrency $(CTEST_ARGS)

release: deps
	$(call configure,$(BUILD_ROOT)/release,$(RELEASE_OPTIONS_CMAKE))
	$(call announce,$(BUILD_ROOT)/release)
	cmake --build $(BUILD_ROOT)/release -j $(JOBS)

# libFuzzer targets built with clang, ASan and UBSan, each run for FUZZ_SECONDS, FUZZ_JOBS at once; a
# table of runs, executions per second and peak memory per target follows. New inputs go to the build
# folder; a crash leaves its input in build/fuzz/crashes (copy it to fuzz/<Name>/crashes/).
FUZZ_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_FUZZ=ON -DTAVRIN_BUILD_TESTS=OFF
fuzz: deps
	$(call configure,$(BUILD_ROOT)/fuzz,$(FUZZ_OPTIONS_CMAKE))
	$(call announce,$(BUILD_ROOT)/fuzz)
	cmake --build $(BUILD_ROOT)/fuzz -j $(JOBS) --target fuzzers
	@bash scripts/run-fuzzers.sh $(BUILD_ROOT)/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The main job: the loopback example publishes and subscribes through the embedded test backend
# (RUN_ARGS go to the program, e.g. RUN_ARGS="--seconds 30").
RUN_ARGS ?=
run: release
	@bash scripts/run-loopback.sh $(BUILD_ROOT)/release $(RUN_ARGS)

bench: release
	@bash scripts/run-benchmarks.sh $(BUILD_ROOT)/release/bench

# The main job beside GStreamer's webrtcbin doing the same job, on the same cores (BENCH_JOB_ARGS go to the
# script, e.g. BENCH_JOB_ARGS="--codec vp8 --runs 5").
BENCH_JOB_ARGS ?=
bench-job: release
	@python3 bench/job-bench.py --build $(BUILD_ROOT)/release $(BENCH_JOB_ARGS)

clean:
	rm -rf $(BUILD_ROOT)
