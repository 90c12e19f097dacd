#!/usr/bin/env bash
# The top-level make targets and the set-up script:
# - make build, make demo and make test run tools/setup.sh before anything else;
# - a build configures with and without GoogleTest, and its default target
#   builds every program and no test program (the target "tests" builds them);
# - tools/setup.sh, not root and without sudo, names exactly the missing
#   packages and fails; with nothing missing it says nothing and succeeds.
# Usage: make_targets_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$source_dir"
for target in build demo test; do
  make -n "$target" BUILD="$work/never" >"$work/plan" || fail "make -n $target failed"
  first=$(head -n 1 "$work/plan")
  [ "$first" = "bash tools/setup.sh" ] || fail "make $target does not start with the set-up script: $first"
done

# What the default target builds, from the rules that CMake's makefiles
# generate for it: "all" depends on each folder's "all", which depends on the
# targets of the folder that are part of it.
default_targets() {
  grep -E '^[A-Za-z_/]*all: .*CMakeFiles/.*\.dir/all$' "$1/CMakeFiles/Makefile2" | sed -E 's|.*/([^/]*)\.dir/all$|\1|'
}
cmake -S "$source_dir" -B "$work/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring without GoogleTest failed"; }
cmake -S "$source_dir" -B "$work/full" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring with GoogleTest failed"; }
for build in plain full; do
  targets=$(default_targets "$work/$build")
  for program in unpakr hourprep daylist metprep; do
    grep -qx "$program" <<<"$targets" || fail "$build: the default target does not build $program"
  done
  if grep -q "_tests$" <<<"$targets"; then fail "$build: the default target builds test programs"; fi
done
grep -q "^tests: " "$work/full/CMakeFiles/Makefile2" || fail "no target that builds the tests"

# A stand-in for dpkg-query that knows every package but libgtest-dev, and
# for id and sudo as an ordinary user without sudo rights.
mkdir "$work/path"
cat >"$work/path/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = "${MISSING:-}" ] && exit 1
printf 'install ok installed'
STUB
printf '#!/bin/sh\necho 1000\n' >"$work/path/id"
printf '#!/bin/sh\nexit 1\n' >"$work/path/sudo"
chmod +x "$work/path"/*
if PATH="$work/path:$PATH" MISSING=libgtest-dev bash tools/setup.sh >"$work/out" 2>"$work/err"; then
  fail "set-up with a package missing succeeded"
fi
grep -qx "setup: these Debian packages are missing: libgtest-dev" "$work/err" || fail "no list of the missing: $(cat "$work/err")"
grep -qx "setup: install them with: sudo apt-get install libgtest-dev" "$work/err" || fail "no command to install them"
PATH="$work/path:$PATH" bash tools/setup.sh >"$work/out" 2>"$work/err" || fail "set-up with nothing missing failed"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "set-up with nothing missing said something"
echo "make targets and set-up: ok"
