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
echo "lint: ok"
