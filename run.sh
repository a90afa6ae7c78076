#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the given
# switches, e.g. ./run.sh DemoMode
set -euo pipefail
ZL_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ZL_ROOT/scripts/deps.sh"
zl_install_deps
zl_build "$ZL_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$ZL_ROOT/build/ui/zl2650" "$@"
