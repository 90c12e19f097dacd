#!/usr/bin/env bash
# 1,000 station-years (the sample year under 1,000 ids) in one metprep batch
# on 1, 2, 4, 8 and all cores, against the same 1,000 as hourprep processes
# from a shell: one after another, and side by side on all cores (xargs -P).
# Prints the median wall time of REPEAT runs of each and the speed-up.
#
# Usage: bench/batch_scaling.sh [BUILD] [REPEAT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
repeat=${2:-5}
rows=1000
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo 1 | "$build/bin/unpakr" "$root/examples/sample_1989.cmp" "$work/s.cd144" > /dev/null
cp "$root/examples/sample_1989.mh" "$work/s.mh"
{
  echo "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs"
  for i in $(seq 1 $rows); do echo "y$i,1989,5,,,,s.cd144,s.mh,,,"; done
} > "$work/manifest.csv"

# Median of REPEAT wall times of a command, in seconds.
median_time() {
  local times=()
  for _ in $(seq "$repeat"); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

loop_one_by_one() {
  for i in $(seq 1 $rows); do "$build/bin/hourprep" "$work/s.cd144" "$work/s.mh" "$work/out/$i.met"; done
}
loop_side_by_side() {
  seq 1 $rows | xargs -P "$cores" -I{} "$build/bin/hourprep" "$work/s.cd144" "$work/s.mh" "$work/out/{}.met"
}

echo "$rows station-years, $cores cores, median of $repeat runs"
one=""
printf '%-36s %9s %9s\n' "run" "seconds" "speed-up"
for n in 1 2 4 8 "$cores"; do
  [ "$n" -gt "$cores" ] && continue
  t=$(median_time "$build/bin/metprep" batch "$work/manifest.csv" -o "$work/out" -j "$n")
  [ -z "$one" ] && one=$t
  printf '%-36s %9.3f %9.2f\n' "metprep batch -j $n" "$t" "$(echo "$one / $t" | bc -l)"
done
all=$t
t=$(median_time loop_one_by_one)
printf '%-36s %9.3f %9.2f\n' "shell loop of hourprep, one by one" "$t" "$(echo "$one / $t" | bc -l)"
t=$(median_time loop_side_by_side)
printf '%-36s %9.3f %9.2f\n' "hourprep processes, xargs -P $cores" "$t" "$(echo "$one / $t" | bc -l)"
printf 'batch on all cores is %.2f times faster than the hourprep processes on all cores\n' "$(echo "$t / $all" | bc -l)"
