#!/bin/bash
# A Slurm job array over a metprep batch manifest: one array task per shard,
# each running its rows on the cores Slurm gives it. metprep takes the shard
# from SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT and writes
# OUTDIR/summary-K.csv; join them afterwards with
#   metprep batch --merge OUTDIR
#
# Usage:
#   sbatch --array=0-31 --cpus-per-task=8 contrib/slurm/metprep-array.sbatch MANIFEST OUTDIR
# Set METPREP to the program's path when it is not on PATH. A task that is
# requeued goes on where it stopped (--resume).
#SBATCH --job-name=metprep
#SBATCH --output=metprep-%A_%a.log
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: sbatch --array=0-N metprep-array.sbatch MANIFEST OUTDIR" >&2
  exit 1
fi
manifest=$1
outdir=$2
: "${SLURM_ARRAY_TASK_ID:?not run as a task of a job array (sbatch --array=...)}"
exec "${METPREP:-metprep}" batch "$manifest" -o "$outdir" -j "${SLURM_CPUS_PER_TASK:-1}" --resume
