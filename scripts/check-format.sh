#!/bin/sh
# Fails when a C++ file of the tree differs from .clang-format. With file arguments, checks
# only those; otherwise every .cpp and .h outside build folders.
set -eu
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    files="$*"
else
    files=$(find . -path './build*' -prune -o -path './.git' -prune -o \
                 \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
fi
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files
echo "format check: $(echo "$files" | wc -w) files match .clang-format"
