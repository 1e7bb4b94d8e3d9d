#!/bin/sh
# Checks the C++ files tracked by git against the committed .clang-format
# (clang-format 14); with --fix rewrites them instead. Paths matching a
# pattern in tools/format-exclude (shell globs, one a line, # comments) are
# left alone. Exits non-zero and names the files that differ.
set -eu
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
if [ -z "$CLANG_FORMAT" ]; then
    echo "check-format: clang-format not found (Debian package clang-format-14)" >&2
    exit 1
fi

mode=check
[ "${1:-}" = "--fix" ] && mode=fix

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
git ls-files -- '*.cpp' '*.h' '*.hpp' >"$list"
if [ -f tools/format-exclude ]; then
    grep -v '^[[:space:]]*\(#\|$\)' tools/format-exclude | while IFS= read -r pattern; do
        # shellcheck disable=SC2254
        grep -v -x -e "$(printf '%s' "$pattern" | sed 's/[.[\^$]/\\&/g; s/\*/.*/g; s/?/./g')" "$list" >"$list.new" || true
        mv "$list.new" "$list"
    done
fi

if [ "$mode" = fix ]; then
    tr '\n' '\0' <"$list" | xargs -0 -r -P "$(nproc)" -n 16 "$CLANG_FORMAT" -i
    exit 0
fi

bad="$(tr '\n' '\0' <"$list" | xargs -0 -r -P "$(nproc)" -n 16 "$CLANG_FORMAT" --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)"
if [ -n "$bad" ]; then
    echo "check-format: these files differ from .clang-format (fix with tools/check-format.sh --fix):" >&2
    echo "$bad" | sed 's/^/  /' >&2
    exit 1
fi
echo "check-format: $(wc -l <"$list") files follow .clang-format"
