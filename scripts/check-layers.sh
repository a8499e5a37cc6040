#!/usr/bin/env bash
# Checks that every include of the project's own headers points down the layers: a file in a
# folder of src/ may include headers of its own folder and of the folders its row names, nothing
# else. Prints each violation and exits 1 when there is one. Keep the table in the order of
# docs/architecture.md, bottom layer first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}

# folder: the folders it may include ("platform/*" stands for every platform folder)
read -r -d '' table <<'TABLE' || true
dib:
platform/services:
platform/io: platform/services platform/threads
platform/bytes: dib platform/services
platform/threads:
platform/profile: platform/io
platform/settings: platform/profile
platform/transform: dib platform/services platform/threads
platform/region: dib
platform/banner: dib
platform/codec: dib platform/transform platform/io platform/services platform/bytes platform/threads
platform/framework: platform/services
model: dib platform/transform platform/threads
effects: dib model platform/transform platform/services platform/threads
formats: dib model platform/codec platform/transform platform/io platform/services platform/bytes platform/threads
dispatch: dib model effects formats platform/codec platform/transform platform/io platform/services platform/bytes
undo: dib model platform/region platform/settings platform/services
controls: dib platform/framework platform/services
document: dib model effects formats dispatch undo controls platform/*
view: dib model effects formats dispatch undo controls document platform/*
view/tools: dib model effects formats dispatch undo controls document view platform/*
effects/dialogs: dib model effects formats dispatch undo controls document view platform/*
formats/dialogs: dib model effects formats dispatch undo controls document view platform/*
shell: dib model effects formats dispatch undo controls document view view/tools effects/dialogs formats/dialogs platform/*
app: dib model effects formats dispatch undo controls document view view/tools effects/dialogs formats/dialogs shell platform/*
TABLE

declare -A allowed
while IFS= read -r line; do
    [ -z "$line" ] && continue
    folder=${line%%:*}
    allowed[$folder]=" ${line#*:} "
done <<<"$table"

may_include() {  # folder target
    local list=${allowed[$1]}
    [ "$1" = "$2" ] && return 0
    case "$list" in *" $2 "*) return 0 ;; esac
    case "$2" in platform/*) case "$list" in *" platform/* "*) return 0 ;; esac ;; esac
    return 1
}

status=0
while IFS= read -r -d '' file; do
    folder=$(dirname "${file#"$root"/}")
    if [ -z "${allowed[$folder]+x}" ]; then
        echo "$file: folder '$folder' has no row in the layer table of scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS= read -r match; do
        lineno=${match%%:*}
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${match#*:}")
        target=$(dirname "$header")
        [ "$target" = "." ] && continue
        if ! may_include "$folder" "$target"; then
            echo "$file:$lineno: '$folder' may not include \"$header\" ('$target' is not below it)"
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ $status -eq 0 ]; then echo "layers: every include points down"; fi
exit $status
