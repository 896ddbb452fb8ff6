#!/usr/bin/env bash
# Configures and builds into build/ (or $JXC_BUILD_DIR).
# Usage: scripts/build.sh [build type] [target ...]   (no target: everything, tests too)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${JXC_BUILD_DIR:-$root/build}
# Let checkouts in other folders (worktrees, a CI clone) share ccache's entries: paths
# below the checkout are hashed relative to it. The compile folder still counts, as the
# debug information names it, but as CMakeLists.txt maps it (./build for every checkout's
# build/), so clones share while a build folder elsewhere never gets another's objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# Each library and test program compiles from a precompiled header (CMakeLists.txt): ccache
# takes the header's own contents into its hash, but only with this sloppiness (the
# header is made anew in each build folder and bakes in no macro that varies).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
type=${1:-RelWithDebInfo}
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
# AUTOMOC does not always notice a header that a glob picked up after the first build;
# when the set of headers changes, let it scan everything again.
# (Folders of subsystems not written yet are simply absent: find's complaint is no failure.)
sig=$(cd "$root" && { find app core platform shell masterdata docframe trading production stock tests bench \
        -name '*.h' 2>/dev/null || true; } | sort | md5sum | cut -d' ' -f1)
if [[ -f "$build/.header-set" && "$(cat "$build/.header-set")" != "$sig" ]]; then
  find "$build" -maxdepth 2 -type d -name '*_autogen' -exec rm -rf {} +
fi
cmake --build "$build" --parallel "${JXC_JOBS:-$(nproc)}" "${targets[@]}"
echo "$sig" > "$build/.header-set"
