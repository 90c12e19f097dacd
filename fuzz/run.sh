#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for SECONDS from its seed
# corpus in fuzz/corpus/<target>/. Fails on any crash, leak, timeout, memory
# limit or sanitizer report; the input that caused it is kept in
# BUILD/artifacts/<target>/ and the log in BUILD/logs/<target>.log.
#
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
#   SECONDS     time for each target (default 180)
#   TARGET      names such as hourprep_run (default: every target built)
# Environment:
#   FUZZ_BUILD  build folder (default build-fuzz)
#   FUZZ_JOBS   targets run at the same time (default 1)
#   CXX         the clang++ to use (default clang++)
#   CMAKE_FLAGS more configuration options, such as -DWERROR=ON
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-180}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-1}

# A build folder configured from fuzz/ alone (as it once was) is made again.
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
  ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target fuzzers

# The longest input each target is given: a few lines for the field and
# record readers, a few days of data for the whole runs.
max_len() {
  case $1 in
    field_conversion) echo 512 ;;
    layout_records) echo 2048 ;;
    segmented_source | segmented_file | daylist_run) echo 4096 ;;
    hourprep_records | unpakr_records) echo 8192 ;;
    hourprep_run | unpakr_run) echo 16384 ;;
    ghcnh_reader) echo 16384 ;;  # a v1.0 header alone is 6,409 characters
    *) echo 4096 ;;
  esac
}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for binary in "$build"/bin/*_fuzzer; do
    name=$(basename "$binary")
    targets+=("${name%_fuzzer}")
  done
fi

# A smaller quarantine keeps a long run well inside the memory limit.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:quarantine_size_mb=64
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_target() {
  local target=$1
  local binary=$build/bin/${target}_fuzzer
  local work=$build/corpus/$target artifacts=$build/artifacts/$target log=$build/logs/$target.log
  mkdir -p "$work" "$artifacts" "$build/logs" "fuzz/corpus/$target"
  rm -f "$artifacts"/*
  local status=0
  # New inputs go to the work corpus; the committed seeds are only read.
  "$binary" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=512 \
    -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  # A report that did not end the run still leaves its input behind.
  if compgen -G "$artifacts/*" >/dev/null && [ "$status" -eq 0 ]; then status=1; fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  if [ "$status" -eq 0 ]; then
    printf '%-18s ok      %6ss %12s runs\n' "$target" "$seconds" "$runs"
  else
    printf '%-18s FAILED  %6ss %12s runs  (log %s, input in %s)\n' "$target" "$seconds" "$runs" "$log" "$artifacts"
    grep -m 3 -E 'ERROR:|runtime error:|fuzz check failed' "$log" | sed 's/^/    /' || true
  fi
  return "$status"
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build/bin/${target}_fuzzer" ]; then
    echo "no fuzz target $target" >&2
    failed=1
    continue
  fi
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

if [ "$failed" -ne 0 ]; then
  echo "fuzzing found a fault"
  exit 1
fi
echo "fuzzing found no fault"
