#!/usr/bin/env bash
# Fails on a bare tr( call in application code: inside a QObject subclass it is
# Qt's own QObject::tr and shows English in Hindi mode. Write ::tr(...).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bad=$(grep -rnE --include='*.cpp' --include='*.h' '(^|[^:_A-Za-z0-9.>])tr\(' "$ROOT/app" --exclude=app_locale.h --exclude=app_locale.cpp | grep -vE '^\S+:\s*//' || true)
if [ -n "$bad" ]; then
  echo "lint: bare tr( found (use ::tr):"
  echo "$bad"
  exit 1
fi
# Layers point one way: app/core and app/shared never include a feature (the composition root in
# app/root is where features meet). The build checks every layer when it is configured; this line
# catches it before a build.
bad=$(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"features/' \
  "$ROOT/app/core" "$ROOT/app/shared" || true)
if [ -n "$bad" ]; then
  echo "lint: app/core and app/shared may not include a feature:"
  echo "$bad"
  exit 1
fi

echo "lint: ok"
