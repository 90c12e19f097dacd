#!/usr/bin/env bash
# Runs a metprep batch as a Slurm job array on a one-node cluster started
# here on localhost (munged, slurmctld and slurmd, every file under one
# temporary folder, nothing in /etc read or written), merges the shards'
# summaries and checks that every met file equals the one a local batch
# writes, byte for byte. Stops the daemons it started, by their process
# ids, whatever the outcome.
#
# Usage: tests/cluster/slurm_test.sh BUILD   (BUILD holds bin/metprep and bin/unpakr)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
metprep=$build/bin/metprep
rows=24
shards=4

work=$(mktemp -d)
chmod 711 "$work"
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 1
  # slurmstepd outlives the daemons with files open under the folder.
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$pid" = $$ ] && continue
    if [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$work" ] || \
       ls -l "$proc/fd" 2>/dev/null | grep -q -- "-> $work/"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
  if [ $status -eq 0 ]; then echo "slurm test: passed"; else echo "slurm test: FAILED" >&2; fi
  exit $status
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# The station-years: the sample year's card file under $rows ids.
mkdir -p "$work/data"
echo 1 | "$build/bin/unpakr" "$root/examples/sample_1989.cmp" "$work/data/sample_1989.cd144" > /dev/null
cp "$root/examples/sample_1989.mh" "$work/data/"
{
  echo "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs"
  for i in $(seq -w 1 $rows); do
    echo "station-$i,1989,5,,,,sample_1989.cd144,sample_1989.mh,,,csv"
  done
} > "$work/data/manifest.csv"
chmod -R a+rX "$work/data"

# munge, with its own key and socket.
mkdir -p "$work/munge" "$work/munge/run"
chmod 755 "$work/munge/run"
head -c 1024 /dev/urandom > "$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
socket=$work/munge/run/munge.socket
munged -F --key-file="$work/munge/munge.key" --socket="$socket" --pid-file="$work/munge/munged.pid" \
  --seed-file="$work/munge/munge.seed" --log-file="$work/munge/munged.log" --origin=127.0.0.1 --force \
  > "$work/munge/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  munge -S "$socket" -n 2>/dev/null | unmunge -S "$socket" >/dev/null 2>&1 && break
  sleep 0.2
done
munge -S "$socket" -n | unmunge -S "$socket" > /dev/null

# slurm.conf under the folder.
host=$(hostname -s)
node=$(slurmd -C | head -1)
mkdir -p "$work/slurm/state" "$work/slurm/spool" "$work/slurm/log"
: > "$work/slurm/plugstack.conf"
cat > "$work/slurm/slurm.conf" <<CONF
ClusterName=metpreptest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/log/slurmctld.log
SlurmdLogFile=$work/slurm/log/slurmd.log
PlugStackConfig=$work/slurm/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
ReturnToService=2
MinJobAge=5
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
$node State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm/slurm.conf
slurmctld -D -f "$SLURM_CONF" > "$work/slurm/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" > "$work/slurm/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && break
  sleep 0.2
done
if ! sinfo -h -o %t | grep -q idle; then
  echo "slurm test: the node did not come up" >&2
  tail -n 20 "$work/slurm/log/"*.log >&2 || true
  exit 1
fi

# The same batch locally, and as a job array of $shards tasks.
"$metprep" batch "$work/data/manifest.csv" -o "$work/local" -j 2 > /dev/null
cd "$work"
METPREP=$metprep sbatch --wait --array=0-$((shards - 1)) --cpus-per-task=1 \
  --output="$work/task-%a.log" "$root/contrib/slurm/metprep-array.sbatch" \
  "$work/data/manifest.csv" "$work/cluster"
for k in $(seq 0 $((shards - 1))); do
  if [ ! -s "$work/cluster/summary-$k.csv" ]; then
    echo "slurm test: task $k wrote no summary" >&2
    cat "$work/task-$k.log" >&2 || true
    exit 1
  fi
done
"$metprep" batch --merge "$work/cluster" > /dev/null

# Every met file equal, and the summaries equal but for the seconds column.
count=0
for met in "$work"/local/*/*.met; do
  relative=${met#"$work/local/"}
  cmp "$met" "$work/cluster/$relative"
  count=$((count + 1))
done
[ "$count" -eq "$rows" ] || { echo "slurm test: $count met files, expected $rows" >&2; exit 1; }
strip_seconds() { python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
for row in rows: row.pop("seconds")
print(rows)' "$1"; }
[ "$(strip_seconds "$work/local/summary.csv")" = "$(strip_seconds "$work/cluster/summary.csv")" ] || {
  echo "slurm test: the merged summary differs from the local one" >&2; exit 1; }
echo "slurm test: $rows station-years in $shards array tasks, every met file equal to the local batch's"
