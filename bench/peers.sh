#!/usr/bin/env bash
# Times the mirabel command line against ImageMagick and vips, whole process against whole
# process, interleaved over several rounds, on a 4000 x 3000 photo-like picture, and prints the
# median times, their ratios and the peak memory of every task.
#   bench/peers.sh [ROUNDS] [TASK,TASK...]
# Installs the peers (bench/peers-packages.txt) and builds the program optimised in build-bench/
# first; MIRABEL=path uses that program instead, MIRABEL_BEFORE=path also runs an older build in
# the same rounds (before-and-after figures), MIRABEL_PEERS_WORK=dir keeps the generated
# inputs somewhere else than the system's temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(sed 's/#.*//' "$root/bench/peers-packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -z "${MIRABEL:-}" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRABEL_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" -j "$(nproc)" --target mirabel >&2
  MIRABEL="$root/build-bench/mirabel"
fi
args=(--mirabel "$MIRABEL" --rounds "${1:-7}")
[ -n "${MIRABEL_BEFORE:-}" ] && args+=(--before "$MIRABEL_BEFORE")
[ -n "${2:-}" ] && args+=(--tasks "$2")
[ -n "${MIRABEL_PEERS_WORK:-}" ] && args+=(--work "$MIRABEL_PEERS_WORK")
exec /usr/bin/python3 "$root/bench/peers.py" "${args[@]}"
