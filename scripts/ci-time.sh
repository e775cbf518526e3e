#!/usr/bin/env bash
# Times what CI does on a fresh machine: a clean clone of HEAD, no compiler cache, held to a
# chosen number of cores; prints the build and test minutes.
#   scripts/ci-time.sh [cores] [ref]     (default: 2 cores, HEAD)
# LUMORA_CI_CPUS picks the processors (e.g. "2,3", so that two runs can be compared side by side).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORES="${1:-2}"
REF="${2:-HEAD}"
WORK="$(mktemp -d /tmp/lumora-ci-time.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

git clone -q --no-local "$ROOT" "$WORK/src"
git -C "$WORK/src" checkout -q "$REF"
CPUS="${LUMORA_CI_CPUS:-$(seq -s, 0 $((CORES - 1)))}"
export CCACHE_DISABLE=1 LUMORA_JOBS="$CORES" LUMORA_TEST_BUILD_DIR="$WORK/src/build/test"
LOG="$WORK/run.log"

start=$(date +%s)
set +e
taskset -c "$CPUS" bash "$WORK/src/.ci/run" 2>&1 | while IFS= read -r line; do
  printf '%s %s\n' "$(date +%s)" "$line"
done >"$LOG"
rc=${PIPESTATUS[0]}
set -e
end=$(date +%s)

phase() { awk -v p="$1" '$2 == "==" && $3 == p { print $1; exit }' "$LOG"; }
build_start=$(phase build)
test_start=$(phase tests)
release_start=$(phase release)
mins() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }
echo "cores:  $CORES  ($(git -C "$WORK/src" log -1 --format='%h %s' | cut -c1-60))"
[ -n "$build_start" ] && echo "setup:  $(mins $((build_start - start))) min (install check and lint)"
[ -n "$build_start" ] && [ -n "$test_start" ] && echo "build:  $(mins $((test_start - build_start))) min"
tests_end="${release_start:-$end}"
[ -n "$test_start" ] && echo "tests:  $(mins $((tests_end - test_start))) min"
[ -n "$release_start" ] && echo "release check: $(mins $((end - release_start))) min (build and roads)"
# Processor time (user + system) of each phase: steadier than the clock on a busy machine, and
# divided by the cores it estimates the phase on an idle one.
awk -v c="$CORES" '$2 == "==" && $3 == "cpu" { s = $5 + $6;
  printf "cpu %-6s %.1f min user+sys (%.1f min on %d idle cores)\n", $4 ":", s / 60, s / 60 / c, c }' "$LOG"
echo "total:  $(mins $((end - start))) min, exit $rc"
grep -E 'tests passed|tests failed' "$LOG" | cut -d' ' -f2- || true
if [ "$rc" -ne 0 ]; then
  cp "$LOG" "$ROOT/build/ci-time-failure.log" 2>/dev/null || cp "$LOG" /tmp/ci-time-failure.log
  echo "log of the failing run: $ROOT/build/ci-time-failure.log"
fi
exit "$rc"
