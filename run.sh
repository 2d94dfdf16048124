#!/usr/bin/env bash
# Builds Enovarex in Release, lays out the portable folder dist/Enovarex/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DENOVAREX_BUILD_TESTS=OFF -DENOVAREX_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
cmake --install build-release --prefix dist >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Nessuno schermo disponibile (DISPLAY non impostato): impossibile avviare Enovarex." >&2
    exit 1
fi
exec ./dist/Enovarex/enovarex
