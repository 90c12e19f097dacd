#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need, and
# only those that are missing. As root (or with sudo) it installs them with
# apt-get; otherwise it says exactly which to install and fails.
#
#   tools/setup.sh            packages for make build, make demo and make test
#   tools/setup.sh cluster    also the Slurm and munge packages of make test-cluster
set -euo pipefail

packages=(
  build-essential cmake make g++ clang
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  libcli11-dev libfmt-dev zlib1g-dev libdeflate-dev libzip-dev libcurl4-openssl-dev libisal-dev
  zipcmp zipmerge ziptool  # libzip-dev's CMake package names these programs and fails without them
  python3 python3-pandas
  chromium poppler-utils
)
if [ "${1:-}" = cluster ]; then
  packages+=(slurmctld slurmd slurm-client munge)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
