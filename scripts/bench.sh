#!/usr/bin/env bash
# Installs what is missing, builds optimised, and runs every benchmark program in bench/.
#   scripts/bench.sh [benchmark-name-filter]
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/install-deps.sh"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABEL_TESTS=OFF
cmake --build build-bench -j "$(nproc)"
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ -n "${1:-}" ]; then "$b" --benchmark_filter="$1"; else "$b"; fi
done
