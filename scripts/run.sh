#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the given arguments, for example
#   scripts/run.sh --export photo.png --background 000000 photo.tga
#   scripts/run.sh --info photo.png
# Set-up and build messages go to standard error, so standard output carries only the program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target mirabel >&2
exec "$root/build/mirabel" "$@"
