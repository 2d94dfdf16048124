#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them in a real X session (Xvfb), printing every
# figure as a ratio to its baseline, measured in alternating pairs in the same run, with the
# goal it is held against. The catalogues are generated in a scratch folder (the million-card
# one takes 3 GB) and deleted at the end.
#   bench/run-benchmarks.sh [--quick]     --quick leaves out the million-card rows
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash "$root/tools/install-deps.sh" --bench
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DENOVAREX_BUILD_TESTS=OFF -DENOVAREX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

data=$(mktemp -d /var/tmp/enovarex-bench.XXXXXX)
cleanup() {
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT

source "$root/tools/start-xvfb.sh"
start_xvfb "$data" 1280x1024x24
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

bench="$build/bench"
section() { printf '\n== %s\n' "$1"; }

section "Start-up"
"$bench/bench_gui_startup" 21
section "Search, 100,000 cards"
"$bench/bench_gui_search" "$data" 100000 7
section "Export window, 100,000 cards"
"$bench/bench_gui_export" "$data" 100000 5
section "Long commands, 100,000 cards: the longest stall of the interface thread, Annulla"
"$bench/bench_gui_stalls" "$data" 100000 200000
section "Spreadsheet: .xlsx export and CSV import, 100,000 cards"
"$bench/bench_core_spreadsheet" 100000 "$data" 3
section "CSV import window, 200,000 rows"
"$bench/bench_gui_import" "$data" 200000 3
section "Cellar overview, 100,000 cards, 200,000 movements"
"$bench/bench_gui_cellar" "$data" 100000 200000 5
section "Catalogue store, 100,000 cards"
"$bench/bench_core_store" 100000 "$data" 7
section "Search steps, 100,000 cards"
"$bench/bench_core_search" 100000 5
section "Label reading"
"$bench/bench_core_label"
if [ "$quick" = 0 ]; then
    section "Search, 1,000,000 cards (3 GB)"
    "$bench/bench_gui_search" "$data" 1000000 3
    section "Long commands, 1,000,000 cards: the longest stall of the interface thread, Annulla"
    "$bench/bench_gui_stalls" "$data" 1000000 200000
    section "Search, 1,000,000 cards: heaptrack, one search"
    heaptrack -o "$data/search-heap" "$bench/bench_gui_search" "$data" 1000000 once >/dev/null 2>&1
    heaptrack_print -f "$data"/search-heap*.zst | grep -E "^(peak heap memory consumption|calls to allocation functions)"
fi
