#!/usr/bin/env bash
# 1,000 station-years (the sample year under 1,000 ids) in one metprep batch
# on 1, 2, 4, 8 and all cores, against the same 1,000 as hourprep processes
# from a shell: one after another, and side by side on all cores (xargs -P).
# Prints the median wall time of each over REPEAT paired rounds and the
# speed-ups, each the median of the rounds' own ratios.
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

# Wall time of one run of a command, in seconds, into a fresh output folder.
time_once() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

loop_one_by_one() {
  for i in $(seq 1 $rows); do "$build/bin/hourprep" "$work/s.cd144" "$work/s.mh" "$work/out/$i.met"; done
}
loop_side_by_side() {
  seq 1 $rows | xargs -P "$cores" -I{} "$build/bin/hourprep" "$work/s.cd144" "$work/s.mh" "$work/out/{}.met"
}

# Paired runs: every round runs each configuration once, one after another,
# so that the machine's load drifts over all of them alike; each speed-up is
# the median of the rounds' own ratios.
configs=()
for n in 1 2 4 8 "$cores"; do
  [ "$n" -gt "$cores" ] && continue
  case " ${configs[*]} " in *" $n "*) continue ;; esac
  configs+=("$n")
done
declare -A times
for round in $(seq "$repeat"); do
  for n in "${configs[@]}"; do
    times[$n]+="$(time_once "$build/bin/metprep" batch "$work/manifest.csv" -o "$work/out" -j "$n") "
  done
  times[loop]+="$(time_once loop_one_by_one) "
  times[xargs]+="$(time_once loop_side_by_side) "
done

# The median of the per-round ratios a/b of two configurations.
ratio() {
  local -a a=(${times[$1]}) b=(${times[$2]})
  for i in "${!a[@]}"; do echo "${a[$i]} / ${b[$i]}" | bc -l; done | median
}
seconds() { printf '%s\n' ${times[$1]} | median; }

echo "$rows station-years, $cores cores, medians of $repeat paired rounds"
printf '%-36s %9s %9s\n' "run" "seconds" "speed-up"
for n in "${configs[@]}"; do
  printf '%-36s %9.3f %9.2f\n' "metprep batch -j $n" "$(seconds "$n")" "$(ratio 1 "$n")"
done
printf '%-36s %9.3f %9.2f\n' "shell loop of hourprep, one by one" "$(seconds loop)" "$(ratio 1 loop)"
printf '%-36s %9.3f %9.2f\n' "hourprep processes, xargs -P $cores" "$(seconds xargs)" "$(ratio 1 xargs)"
all=${configs[-1]}
printf 'batch on all cores: %.2f times faster than the shell loop, %.2f times faster than the hourprep processes on all cores\n' \
  "$(ratio loop "$all")" "$(ratio xargs "$all")"
