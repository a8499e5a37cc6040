#!/usr/bin/env bash
# Builds every libFuzzer target with clang (coverage, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for the given number of seconds from its seed corpus.
#   fuzz/run.sh <seconds-per-target> [target...]
#   fuzz/run.sh --smoke      CI's short pass: the CTest smoke tests (5 seconds per target, and
#                            every kept regression input once)
# New corpus entries stay in build-fuzz/fuzz/corpus/<target>; crashes are written to
# build-fuzz/fuzz/artifacts/<target>/ (keep them as fuzz/regressions/<target>/<name> once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  seconds=5
else
  seconds=${1:-60}
fi
shift || true
"./scripts/install-deps.sh"
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
  -DMIRABEL_TESTS=OFF -DMIRABEL_BENCH=OFF -DMIRABEL_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # The list may run over several lines: everything from "set(MIRABEL_FUZZ_TARGETS" to ")".
  mapfile -t targets < <(sed -n '/^set(MIRABEL_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt |
    sed 's/set(MIRABEL_FUZZ_TARGETS//; s/)//' | tr -s ' \t' '\n' | sed '/^$/d')
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
if [ $smoke -eq 1 ]; then
  ctest --test-dir build-fuzz/fuzz --output-on-failure -j "$(nproc)"
  exit $?
fi
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/fuzz/corpus/$t
  artifacts=build-fuzz/fuzz/artifacts/$t/
  mkdir -p "$work" "$artifacts"
  if [ -d fuzz/regressions/$t ] && [ -n "$(ls -A fuzz/regressions/$t)" ]; then
    "build-fuzz/fuzz/fuzz_$t" -runs=0 fuzz/regressions/$t/* 2>&1 | tail -1
  fi
  log=build-fuzz/fuzz/$t.log
  if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # Coverage of the last status line: edges (cov) and features (ft).
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  echo "fuzz_$t: $result, ${runs:-0} executions in ${seconds}s ($(( ${runs:-0} / seconds ))/s)," \
    "cov ${cov:-0} ft ${ft:-0} (log $log)"
done
exit $status
