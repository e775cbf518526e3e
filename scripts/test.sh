#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan), runs the
# lint and every test headless, and ends with ctest's summary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${LUMORA_TEST_BUILD_DIR:-$ROOT/build/test}"
JOBS="${LUMORA_JOBS:-$(nproc)}"

"$ROOT/scripts/install-deps.sh"

echo "== lint"
"$ROOT/scripts/lint.sh"

echo "== build ($BUILD)"
# shellcheck source=compiler.sh
source "$ROOT/scripts/compiler.sh"
lumora_compiler "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON \
  -DLUMORA_BUILD_BENCH=OFF "${compiler[@]}" >/dev/null
# The processor time of each phase is printed too: on a shared machine it tells more than the clock.
cputime() { if [ -x /usr/bin/time ]; then /usr/bin/time -f "== cpu $1 %U %S" "${@:2}"; else "${@:2}"; fi; }
cputime build cmake --build "$BUILD" -j "$JOBS"

echo "== tests"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A sanitizer report without function names tells nothing on a machine one cannot log in to.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$BUILD"
# One test more than processors: many tests spend part of their time waiting (on a loopback server,
# the X server, a media clock), and the spare one keeps the processors busy meanwhile. Memory allows it
# (about 4 GB at three on two cores).
TEST_JOBS="${LUMORA_TEST_JOBS:-$((JOBS + 1))}"
# stdin is not the terminal: a test that read it would stop a run in the background.
cputime tests ctest -j "$TEST_JOBS" --output-on-failure --timeout 600 </dev/null

echo "== release check"
# The same roads built as the program ships (scripts/release-check.sh).
"$ROOT/scripts/release-check.sh"
