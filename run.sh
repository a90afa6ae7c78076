#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the given
# switches, e.g. ./run.sh DemoMode
set -euo pipefail
ZL_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ZL_ROOT/scripts/deps.sh"
zl_install_deps
# Only the program: tests and benchmarks are test.sh's to build.
cmake -S "$ZL_ROOT" -B "$ZL_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ZL_ROOT/build" -j "${ZL_JOBS:-$(nproc)}" --target zl2650
exec "$ZL_ROOT/build/ui/zl2650" "$@"
