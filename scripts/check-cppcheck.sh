#!/bin/sh
# Static analysis of the project's own sources (not tests, benchmarks or generated files).
# A finding fails the run; a finding that is wrong is suppressed at its line with
# "// cppcheck-suppress ID ; reason". Usage: check-cppcheck.sh [CACHE_DIR] (results of
# unchanged files are kept there, which makes a second run fast).
set -eu
cd "$(dirname "$0")/.."
cache=""
if [ $# -gt 0 ]; then
    mkdir -p "$1"
    cache="--cppcheck-build-dir=$1"
fi
# shellcheck disable=SC2086
cppcheck -j "${CPPCHECK_JOBS:-2}" $cache --quiet --error-exitcode=1 --inline-suppr \
    --std=c++20 --language=c++ --enable=warning,portability,performance \
    --library=qt -D__GNUC__ -I . --suppress=missingIncludeSystem \
    common game editor tools assets/Assets.cpp assets/generator fuzz
echo "cppcheck: no findings"
