# Top-level entry points; see README.md and docs/developing.md.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# More options for every configuration, such as -DWERROR=ON (CI's).
CMAKE_FLAGS ?=

# No "Entering directory" lines from the builds that cmake runs.
MAKEFLAGS += --no-print-directory

.PHONY: all setup build test test-sanitize test-cluster bench demo fuzz clean

all: build

# Installs the Debian packages that are missing (or says which to install).
setup:
	@bash tools/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

# Every program, never the tests.
build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The programs and the test programs (configured again, so that a GoogleTest
# installed since the first configuration is found), then every test.
test: setup $(BUILD)/CMakeCache.txt
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target all tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS) --target all tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# A metprep batch as a Slurm job array on a one-node cluster started on
# localhost (installs Debian's Slurm and munge when missing).
test-cluster: build
	bash tools/setup.sh cluster
	bash tests/cluster/slurm_test.sh $(BUILD)

# Every fuzz target for FUZZ_SECONDS from its seed corpus (clang, libFuzzer,
# ASan and UBSan); fails on any crash, leak, timeout or sanitizer report.
FUZZ_SECONDS ?= 180
fuzz:
	FUZZ_JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS)

# The whole chain on the bundled sample year; outputs in $(BUILD)/demo.
demo: setup $(BUILD)/CMakeCache.txt
	@echo "== building unpakr, hourprep, daylist and metprep"
	@cmake --build $(BUILD) -j $(JOBS) --target unpakr hourprep daylist metprep
	@bash tools/run_demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)

# Benchmarks: every bench/*_bench.cpp, each reporting the median of its repetitions.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bin/*_bench; do \
	  echo "== $$(basename $$b)"; \
	  $$b --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
	      --benchmark_display_aggregates_only=true | grep -E 'median|^Benchmark|^-' || exit 1; \
	done
	@echo "== the programs against the floor (cat of their files), and instructions per record"
	@bash tools/bench_programs.sh $(BENCH_BUILD)
	@echo "== a batch from ISD .gz files and a period-of-record zip, on all cores and on one"
	@bash bench/raw_batch.sh $(BENCH_BUILD)
