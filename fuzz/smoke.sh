#!/usr/bin/env bash
# One fuzz target's smoke pass: every kept regression input once, then a short run from the
# seed corpus.   smoke.sh <target> <seed dir> <regression dir> <work dir> <seconds>
set -euo pipefail
target=$1 seeds=$2 regressions=$3 work=$4 seconds=$5
mkdir -p "$work"
if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
  "$target" -runs=0 "$regressions"/*
fi
"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
  "$work" "$seeds"
