#!/usr/bin/env bash
# The three programs on a station-year, as whole processes: the paired
# wall-clock ratio to the floor (cat of the program's input files and of
# every byte it writes, into a file; the median of RUNS paired runs, warm
# cache), the peak resident memory, and, where valgrind is installed, the
# instructions of a whole run (callgrind) and per record.
#
# Usage: tools/bench_programs.sh BUILD   (RUNS, default 201)
set -euo pipefail
build=${1:-build-bench}
runs=${RUNS:-201}
bin=$build/bin
work=$build/bench-programs
mkdir -p "$work"
rm -f "$work"/*

# The inputs: the leap year of the chain tests (366 days) for hourprep, the
# bundled sample year for unpakr and daylist.
echo 1 > "$work/answer.1"
echo 0 > "$work/answer.0"
"$bin/unpakr" tests/chain/leap_1988.cmp "$work/leap_1988.cd144" < "$work/answer.1" > /dev/null
"$bin/unpakr" examples/sample_1989.cmp "$work/sample_1989.cd144" < "$work/answer.1" > /dev/null
"$bin/hourprep" "$work/sample_1989.cd144" examples/sample_1989.mh "$work/sample_1989.met" > /dev/null

hours_leap=$(wc -l < "$work/leap_1988.cd144")
lines_sample=$(wc -l < examples/sample_1989.cmp)
hours_sample=$(wc -l < "$work/sample_1989.cd144")

echo "cores: $(nproc)   paired runs: $runs (medians)"
"$bin/paired_runs" "$runs" "hourprep (366 days)" - "$work/hourprep.screen" "$work/leap_1988.met" \
  -- "$bin/hourprep" "$work/leap_1988.cd144" tests/chain/leap_1988.mh "$work/leap_1988.met" \
  -- "$work/leap_1988.cd144" tests/chain/leap_1988.mh
"$bin/paired_runs" "$runs" "unpakr expansion" "$work/answer.1" "$work/expansion.screen" "$work/expanded.cd144" \
  -- "$bin/unpakr" examples/sample_1989.cmp "$work/expanded.cd144" \
  -- examples/sample_1989.cmp
"$bin/paired_runs" "$runs" "unpakr edit" "$work/answer.0" "$work/edit.screen" - \
  -- "$bin/unpakr" examples/sample_1989.cmp \
  -- examples/sample_1989.cmp
"$bin/paired_runs" "$runs" "daylist (to a file)" - "$work/listing.screen" - \
  -- "$bin/daylist" "$work/sample_1989.met" \
  -- "$work/sample_1989.met"

# metprep mixing on a station's period of record against the same run on one
# year's file, both made here from the Vienna soundings of the tests'
# fixtures (their March re-dated onto every day of 1955-2024, as large as
# IGRA2's data-por archives: 42 MB, 298 MB unpacked; and onto 2020 alone),
# for the bundled sample station's 2020 (MIXING_RUNS paired runs, default 21).
python3 tools/make_sample_year.py 2020 "$work/sample_2020.cmp" "$work/sample_2020.mh"
"$bin/unpakr" "$work/sample_2020.cmp" "$work/sample_2020.cd144" < "$work/answer.1" > /dev/null
vienna=tests/mixing/data/vienna-AUM00011035-2015.txt.gz
python3 tools/make_por_soundings.py "$vienna" 3 1955 2024 "$work/por-data.txt.zip"
python3 tools/make_por_soundings.py "$vienna" 3 2020 2020 "$work/year-data.txt.zip"
mixing() {
  echo "$bin/metprep" mixing "$work/$1-data.txt.zip" --cards "$work/sample_2020.cd144" --lat 42.7 --lon 73.8 \
    --zone 5 -o "$work/$1.mh" --ledger "$work/$1-mixing.csv"
}
# shellcheck disable=SC2046
"$bin/paired_runs" --against "${MIXING_RUNS:-21}" "mixing (70 years)" -- $(mixing por) -- $(mixing year)

# metprep cards on an ISD year from its .gz (the O'Hare 1983 year of the
# tests' fixtures, 3.9 MB unpacked), with and without the hour ledger,
# against zcat of the same file (CARDS_RUNS paired runs, default 51).
isd=tests/data/ohare-725300-94846-1983.isd.gz
cards() { echo "$bin/metprep" cards "$isd" --year 1983 -o "$work/ohare.crd" "$@"; }
# shellcheck disable=SC2046
"$bin/paired_runs" --against "${CARDS_RUNS:-51}" "cards .gz + ledger" -- $(cards --ledger "$work/ohare.csv") \
  -- zcat "$isd"
# shellcheck disable=SC2046
"$bin/paired_runs" --against "${CARDS_RUNS:-51}" "cards .gz" -- $(cards) -- zcat "$isd"

# metprep's start against hourprep's: --version of each (VERSION_RUNS paired
# runs, default 201).
"$bin/paired_runs" --against "${VERSION_RUNS:-201}" "metprep --version" -- "$bin/metprep" --version \
  -- "$bin/hourprep" --version

if ! command -v valgrind > /dev/null; then
  echo "(no valgrind: no instruction counts)"
  exit 0
fi
# Instructions of a whole run, and per record (hour, card or line).
instructions() {
  local name=$1 records=$2 input=$3
  shift 3
  local total
  total=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" < "$input" 2>&1 > /dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  printf '%-20s %11d instructions   %5d per record (%d records)\n' "$name" "$total" $((total / records)) "$records"
}
instructions "hourprep (366 days)" "$hours_leap" /dev/null \
  "$bin/hourprep" "$work/leap_1988.cd144" tests/chain/leap_1988.mh "$work/callgrind.met"
instructions "unpakr expansion" "$lines_sample" "$work/answer.1" \
  "$bin/unpakr" examples/sample_1989.cmp "$work/callgrind.cd144"
instructions "unpakr edit" "$lines_sample" "$work/answer.0" "$bin/unpakr" examples/sample_1989.cmp
instructions "daylist (to a file)" "$hours_sample" /dev/null "$bin/daylist" "$work/sample_1989.met"
# shellcheck disable=SC2046
instructions "cards .gz + ledger" 8760 /dev/null $(cards --ledger "$work/callgrind.csv")
# shellcheck disable=SC2046
instructions "cards .gz" 8760 /dev/null $(cards)
