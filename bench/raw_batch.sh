#!/usr/bin/env bash
# A batch from the files users download: ROWS station-years (default 1,000),
# each O'Hare's ISD year 1983 from its .gz (the tests' fixture) with one
# IGRA2 period-of-record zip shared by every row (the Vienna soundings of
# the tests' fixtures re-dated over 1955-2024, 42 MB, 298 MB unpacked), on
# all cores, against the same batch on one core (ROWS_ONE rows, default
# 100: a row a core-second apart is too slow for 1,000 in a bench). Prints
# the medians over REPEAT paired rounds (default 3) of the wall time per
# row, the speed-up, and the peak resident memory of the all-core batch.
# Where valgrind is installed, also the instructions of one row of the
# batch (the difference of a batch of 2*K rows and one of K, so that the
# shared read of the soundings is not counted) against cards + mixing + run
# as three processes on the one year's files.
#
# Usage: bench/raw_batch.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
rows=${ROWS:-1000}
rows_one=${ROWS_ONE:-100}
repeat=${REPEAT:-3}
cores=$(nproc)
metprep=$build/bin/metprep
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

isd=$root/tests/data/ohare-725300-94846-1983.isd.gz
vienna=$root/tests/mixing/data/vienna-AUM00011035-2015.txt.gz
python3 "$root/tools/make_por_soundings.py" "$vienna" 3 1955 2024 "$work/por-data.txt.zip"
python3 "$root/tools/make_por_soundings.py" "$vienna" 3 1983 1983 "$work/year-data.txt.zip"
manifest() {
  echo "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs"
  for i in $(seq 1 "$1"); do echo "y$i,1983,6,,41.98,87.9,,,$isd,por-data.txt.zip,"; done
}
manifest "$rows" > "$work/all.csv"
manifest "$rows_one" > "$work/one.csv"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Seconds per row and peak resident KB of one batch into a fresh folder.
batch_once() {
  local list=$1 count=$2 jobs=$3
  rm -rf "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time" "$metprep" batch "$work/$list" -o "$work/out" -j "$jobs" > /dev/null
  read -r seconds kb < "$work/time"
  echo "$(echo "$seconds / $count" | bc -l) $kb"
}

per_row_all=() per_row_one=() ratios=() peaks=()
for round in $(seq "$repeat"); do
  read -r all kb < <(batch_once all.csv "$rows" "$cores")
  read -r one _ < <(batch_once one.csv "$rows_one" 1)
  per_row_all+=("$all") per_row_one+=("$one") peaks+=("$kb")
  ratios+=("$(echo "$one / $all" | bc -l)")
done
echo "raw batch: $rows station-years from ISD .gz and one period-of-record zip, $cores cores, medians of $repeat paired rounds"
printf '  all cores   %7.2f ms a row   peak RSS %d MB\n' "$(printf '%s\n' "${per_row_all[@]}" | median | awk '{print $1*1000}')" \
  "$(($(printf '%s\n' "${peaks[@]}" | median) / 1024))"
printf '  one core    %7.2f ms a row   (%d rows)\n' "$(printf '%s\n' "${per_row_one[@]}" | median | awk '{print $1*1000}')" "$rows_one"
printf '  speed-up    %7.2f\n' "$(printf '%s\n' "${ratios[@]}" | median)"

if ! command -v valgrind > /dev/null; then
  echo "  (no valgrind: no instructions per row)"
  exit 0
fi
# Instructions of a whole process, children not followed.
# (an incomplete year, exit 3, is a run like another here).
instructions() {
  local report
  report=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null || true)
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<< "$report"
}
k=${K:-3}
manifest "$k" > "$work/k.csv"
manifest $((2 * k)) > "$work/2k.csv"
rm -rf "$work/out"
small=$(instructions "$metprep" batch "$work/k.csv" -o "$work/out" -j 1)
rm -rf "$work/out"
large=$(instructions "$metprep" batch "$work/2k.csv" -o "$work/out" -j 1)
row=$(((large - small) / k))
cards=$(instructions "$metprep" cards "$isd" --year 1983 -o "$work/y.crd" --ledger "$work/y.csv")
mixing=$(instructions "$metprep" mixing "$work/year-data.txt.zip" --cards "$work/y.crd" --lat 41.98 --lon 87.9 \
  --zone 6 -o "$work/y.mh")
run=$(instructions "$metprep" run "$work/y.crd" "$work/y.mh" --origins "$work/y.csv" -o "$work/y.met")
alone=$((cards + mixing + run))
printf '  a batch row %6d M instructions; cards %d M + mixing %d M + run %d M = %d M on the one year'"'"'s files: %.2f times\n' \
  $((row / 1000000)) $((cards / 1000000)) $((mixing / 1000000)) $((run / 1000000)) $((alone / 1000000)) \
  "$(echo "$row / $alone" | bc -l)"
