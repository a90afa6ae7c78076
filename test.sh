#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   ./test.sh              normal build (build/)
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   ./test.sh --tsan       ThreadSanitizer (build-tsan/)
# Extra arguments after the mode go to ctest (e.g. -R Ini).
set -euo pipefail
ZL_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ZL_ROOT/scripts/deps.sh"

dir="$ZL_ROOT/build"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
  --sanitize) dir="$ZL_ROOT/build-asan"; opts=(-DCMAKE_BUILD_TYPE=Debug -DZL_SANITIZE=ON); shift ;;
  --tsan) dir="$ZL_ROOT/build-tsan"; opts=(-DCMAKE_BUILD_TYPE=Debug -DZL_TSAN=ON); shift ;;
esac

zl_install_deps
zl_build "$dir" "${opts[@]}"

# Tests never touch the user's folders: everything points into a fresh folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,runtime}
chmod 700 "$scratch/runtime"
export ZL2650_HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
       XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
       QT_QPA_PLATFORM=offscreen
export ZL2650_TEST_OUTPUT="$dir/test-output"
mkdir -p "$ZL2650_TEST_OUTPUT"
# A locale with a decimal comma, built once, for the tests that prove the
# process locale cannot leak into numbers.
if [ ! -d "$dir/locale/de_DE.UTF-8" ]; then
  mkdir -p "$dir/locale"
  localedef -i de_DE -f UTF-8 -c "$dir/locale/de_DE.UTF-8" >/dev/null 2>&1 || true
fi
export ZL2650_TEST_LOCPATH="$dir/locale"

cd "$dir"
dbus-run-session -- ctest --output-on-failure -j "${ZL_JOBS:-$(nproc)}" "$@"
