#!/usr/bin/env bash
# Configures and builds into build/ (or $JXC_BUILD_DIR). Usage: scripts/build.sh [build type]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${JXC_BUILD_DIR:-$root/build}
type=${1:-RelWithDebInfo}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
