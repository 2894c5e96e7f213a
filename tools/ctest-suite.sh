#!/usr/bin/env bash
# Runs one CTest suite of a host build and closes with the line every suite of `make test` ends with,
# "<suite>: N passed, N failed". A suite that registers no test fails (a build that left its tests out
# must not pass unnoticed).
#
#   tools/ctest-suite.sh <suite> <build dir> <ctest arguments...>
set -uo pipefail

suite=$1
build=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

ctest --test-dir "$build" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# CTest's own summary: "NN% tests passed, F tests failed out of T".
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
total=$(sed -nE 's/.* out of ([0-9]+).*/\1/p' <<<"$summary")
failed=$(sed -nE 's/.*passed, ([0-9]+) tests? failed.*/\1/p' <<<"$summary")
total=${total:-0}
failed=${failed:-0}
passed=$((total - failed))
# A run that failed without a failed test (no tests, a time-out of the whole run) still counts as one.
if [[ $status -ne 0 && $failed -eq 0 ]]; then failed=1; fi
echo "$suite: $passed passed, $failed failed"
exit "$status"
