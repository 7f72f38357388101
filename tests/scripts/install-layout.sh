#!/usr/bin/env bash
# An install with another libexec folder than the usual one: the tree configured with
# CMAKE_INSTALL_LIBEXECDIR=lib/trivolan-programs, built (the program and its libraries only) and
# installed into a scratch prefix, starts: its start program finds the program proper there,
# which runs far enough to say, with no display, that it has none (status 1, one line).
# Usage: install-layout.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source_dir=$1 build_dir=$2
# Beside the build tree, at its depth: the compile lines' relative paths are the same, and the
# shared compiler cache answers them.
work="$(dirname "$build_dir")/$(basename "$build_dir")-install-layout"
rm -rf "$work/prefix"
mkdir -p "$work"
# The same compile flags as the release tree's.
cmake -S "$source_dir" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DTRIVOLAN_WITH_TESTS=OFF -DCMAKE_INSTALL_LIBEXECDIR=lib/trivolan-programs >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; echo "FAILED: configure"; exit 1; }
cmake --build "$work" -j4 >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; echo "FAILED: build"; exit 1; }
cmake --install "$work" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAILED: install"; exit 1; }
[ -x "$work/prefix/lib/trivolan-programs/trivolan/trivolan" ] || { echo "FAILED: no program proper in its folder"; exit 1; }
[ ! -e "$work/prefix/libexec" ] || { echo "FAILED: a libexec folder was installed"; exit 1; }
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout -k 5 60 "$work/prefix/bin/trivolan" 2>"$work/start.log" || status=$?
cat "$work/start.log"
[ "$status" -eq 1 ] || { echo "FAILED: the installed program ended with status $status, not 1"; exit 1; }
[ "$(wc -l <"$work/start.log")" -eq 1 ] || { echo "FAILED: not one line"; exit 1; }
grep -q 'no display could be opened: DISPLAY is not set' "$work/start.log" ||
  { echo "FAILED: the program proper did not run"; exit 1; }
echo "passed"
