#!/usr/bin/env bash
# The release configuration tested: builds the program's libraries as scripts/run.sh does (Release,
# the same compiler and link options), with the road tests beside them, and runs those roads under
# an X server of their own with glibc's heap checks on. Any abort, heap report or failed test fails.
# libapp differs from the shipped one only in not binding its own data inside itself (the tests
# share its providers); tests/app/root/app_library_binding_test.cpp holds that nothing else defines
# that data, so the binding finds the same objects either way.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${LUMORA_RELEASE_CHECK_DIR:-$ROOT/build/release-check}"
JOBS="${LUMORA_JOBS:-$(nproc)}"
# The roads: start-up, sign-in and the first sign-in's own password, a new school to a teacher's
# first scan and lesson, the timetable's print and spreadsheet export, the payroll slip, attendance.
FOLDERS="app/features/road;app/features/auth;app/features/timetable/export;app/features/staff_payroll;app/features/attendance"

# shellcheck source=compiler.sh
source "$ROOT/scripts/compiler.sh"
lumora_compiler "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_BENCH=OFF \
  -DLUMORA_TEST_FOLDERS="$FOLDERS" "${compiler[@]}" >/dev/null
cputime() { if [ -x /usr/bin/time ]; then /usr/bin/time -f "== cpu $1 %U %S" "${@:2}"; else "${@:2}"; fi; }
cputime release-build cmake --build "$BUILD" -j "$JOBS" --target test_app_features

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# glibc checks every free and fills freed and new blocks, so a block freed twice or used after its
# free aborts where it happens instead of corrupting the heap for later.
# (glibc 2.34 and later keep the checks in a library of their own, preloaded for the run.)
export LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 MALLOC_PERTURB_=165
cd "$BUILD"
cputime release-tests ctest -j "${LUMORA_TEST_JOBS:-$((JOBS + 1))}" --output-on-failure --timeout 600 \
  -R '^test_app_features:' </dev/null
