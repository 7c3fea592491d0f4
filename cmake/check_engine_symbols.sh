#!/usr/bin/env bash
# No engine library needs a symbol that only a windows library defines: a
# logic file that calls into a window (a message box, the status bar, the
# printers) links in the program but not without it. Static libraries only
# pull the objects a program uses, so the link of the engine test programs
# alone would miss an object no engine test calls. Run as
#   check_engine_symbols.sh <build folder>
set -euo pipefail
build=${1:?build folder}
cd "$build"
mapfile -t engines < <(find . -name 'libvelmora_*_engine.a' | sort)
mapfile -t bases < <(find . \( -name 'libvelmora_store.a' -o -name 'libvelmora_dao.a' -o -name 'libvelmora_text.a' \
    -o -name 'libvelmora_strings.a' \) | sort)
mapfile -t windows < <(find . -name 'libvelmora_*.a' ! -name '*_engine.a' ! -path '*/tests/*' | sort)
((${#engines[@]})) || { echo "no engine library under $build" >&2; exit 1; }
defined() { nm --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBRVWu]/ { print $3 }' | sort -u; }
engineDefs=$(mktemp) windowDefs=$(mktemp) needed=$(mktemp)
trap 'rm -f "$engineDefs" "$windowDefs" "$needed"' EXIT
defined "${engines[@]}" "${bases[@]}" > "$engineDefs"
defined "${windows[@]}" > "$windowDefs"
failed=0
for lib in "${engines[@]}"; do
    nm --undefined-only "$lib" 2>/dev/null | awk '{ print $NF }' | sort -u | comm -23 - "$engineDefs" \
        | comm -12 - "$windowDefs" > "$needed"
    if [ -s "$needed" ]; then
        failed=1
        echo "$(basename "$lib") needs what only a windows library defines:"
        c++filt < "$needed" | sed 's/^/  /'
    fi
done
[ "$failed" -eq 0 ] && echo "${#engines[@]} engine libraries need nothing of a windows library."
exit "$failed"
