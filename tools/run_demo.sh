#!/usr/bin/env bash
# Runs the whole chain on the bundled sample year: unpakr's edit option,
# unpakr's expansion option, hourprep, daylist, metprep check and run, then
# metprep's table, joint frequency, wind roses and report of the met file.
# Outputs go to BUILD/demo.
set -euo pipefail
build=${1:-build}
bin=$build/bin
out=$build/demo
examples=examples
mkdir -p "$out"
rm -f "$out"/*

echo "== unpakr, edit option (answer 0): report of missing values"
echo 0 | "$bin/unpakr" "$examples/sample_1989.cmp" > "$out/edit_report.txt"
echo "== unpakr, expansion option (answer 1): card images"
echo 1 | "$bin/unpakr" "$examples/sample_1989.cmp" "$out/sample_1989.cd144" > "$out/expansion.txt"
echo "== hourprep: hourly met file"
"$bin/hourprep" "$out/sample_1989.cd144" "$examples/sample_1989.mh" "$out/sample_1989.met" > "$out/hourprep.txt"
echo "== daylist: listing"
"$bin/daylist" "$out/sample_1989.met" > "$out/listing.txt"
echo "== metprep check: the hour ledger and the verdict"
"$bin/metprep" check "$out/sample_1989.cd144" "$examples/sample_1989.mh" --ledger "$out/sample_1989_ledger.csv" \
  > "$out/check.txt"
sed 's/^/  /' "$out/check.txt"
echo "== metprep run: the check, then hourprep in-process, with the per-hour trace"
"$bin/metprep" run "$out/sample_1989.cd144" "$examples/sample_1989.mh" -o "$out/sample_1989_run.met" \
  --trace "$out/sample_1989_trace.csv" | sed 's/^/  /'
cmp "$out/sample_1989_run.met" "$out/sample_1989.met" && echo "  the met file of metprep run equals hourprep's byte for byte"
echo "== metprep csv, star, rose, report: the met file as a table, a joint frequency, wind roses, a page"
met=$out/sample_1989.met
"$bin/metprep" csv "$met" -o "$out/sample_1989.csv"
"$bin/metprep" star "$met" -o "$out/sample_1989_star.txt"
"$bin/metprep" rose "$met" -o "$out/sample_1989_rose.svg"
"$bin/metprep" rose "$met" --by-stability -o "$out/sample_1989_rose_stability.svg"
# The position and zone of the sample's mixing-height file, for the day and night roses.
"$bin/metprep" report "$met" --ledger "$out/sample_1989_ledger.csv" --lat 42.7 --lon 73.8 --zone 5 \
  -o "$out/sample_1989_report.html"

echo
echo "Outputs in $out:"
for f in edit_report.txt expansion.txt sample_1989.cd144 hourprep.txt sample_1989.met listing.txt \
  check.txt sample_1989_ledger.csv sample_1989_run.met sample_1989_run.txt sample_1989_trace.csv \
  sample_1989.csv sample_1989_star.txt sample_1989_rose.svg sample_1989_rose_stability.svg sample_1989_report.html; do
  printf '  %-32s %9d bytes\n' "$f" "$(wc -c < "$out/$f")"
done
echo
echo "hourprep said:"
tr -d '\r' < "$out/hourprep.txt" | sed 's/^/  /'
echo
echo "The first days of the listing ($out/listing.txt):"
head -n 38 "$out/listing.txt" | tr -d '\r'
