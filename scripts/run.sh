#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the
# program on the embedded backend. Data lives under LUMORA_HOME when set.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${LUMORA_RUN_BUILD_DIR:-$ROOT/build/release}"
"$ROOT/scripts/install-deps.sh"
# The compiler the tests are built with (scripts/compiler.sh).
# shellcheck source=compiler.sh
source "$ROOT/scripts/compiler.sh"
lumora_compiler "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF \
  -DLUMORA_BUILD_BENCH=OFF "${compiler[@]}" >/dev/null
cmake --build "$BUILD" -j "${LUMORA_JOBS:-$(nproc)}"
exec "$BUILD/bin/tessaro_3" "$@"
