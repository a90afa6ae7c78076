#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   ./test.sh              normal build (build/)
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   ./test.sh --tsan       ThreadSanitizer (build-tsan/)
#   ./test.sh --fuzz [SECONDS]  builds the fuzz targets with clang (build-fuzz/)
#                          and runs each that long (default 60)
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

# Tests never touch the user's folders: everything points into a fresh folder.
fresh_folders() {
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch"/{home,config,data,runtime}
  chmod 700 "$scratch/runtime"
  export ZL2650_HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
         XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
         QT_QPA_PLATFORM=offscreen
}

# Each target: its seeds written by the program's own writers, then fuzzed
# for the given time from its kept corpus; inputs that fail go to findings/.
run_fuzz() {
  local seconds="$1" fuzz="$ZL_ROOT/build-fuzz" found=0
  zl_install_deps
  zl_install_packages "${ZL_FUZZ_PACKAGES[@]}"
  CC=clang CXX=clang++ cmake -S "$ZL_ROOT" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZL_FUZZ=ON -DZL_BUILD_TESTS=OFF -DZL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$fuzz" -j "${ZL_JOBS:-$(nproc)}" --target zl_fuzz_all
  fresh_folders
  local summary=()
  while read -r target; do
    [ -n "$target" ] || continue
    local work="$fuzz/fuzz/run/$target"
    rm -rf "$work/seeds" "$work/findings"
    mkdir -p "$work/corpus" "$work/findings"
    ZL_FUZZ_SEEDS="$work/seeds" "$fuzz/fuzz/$target" >/dev/null 2>&1
    echo "== $target: ${seconds} s"
    local rc=0
    "$fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=4096 \
      -artifact_prefix="$work/findings/" "$work/corpus" "$work/seeds" >"$work/log" 2>&1 || rc=$?
    local runs findings
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    findings=$(find "$work/findings" -type f | wc -l)
    [ "$rc" -eq 0 ] || [ "$findings" -gt 0 ] || findings="exit $rc"
    [ "$findings" = 0 ] || { found=1; tail -40 "$work/log"; }
    summary+=("$(printf '%-22s executions %10s   findings %s' "$target" "${runs:-?}" "$findings")")
  done <"$fuzz/fuzz/targets.txt"
  echo "== fuzz summary (${seconds} s per target; logs and findings in build-fuzz/fuzz/run/)"
  printf '%s\n' "${summary[@]}"
  return "$found"
}

if [ "${1:-}" = "--fuzz" ]; then
  run_fuzz "${2:-60}"
  exit $?
fi

zl_install_deps
zl_build "$dir" "${opts[@]}"
fresh_folders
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
