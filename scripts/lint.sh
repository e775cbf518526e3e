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

# One look system: pages take colours, type and spacing from the named tokens (core/theme/app_tokens.h)
# and icons from AppIcons, and are built from the shared components; only the components in app/shared
# paint and style. Under app/features: no style sheets, no colour literal (0xFF...... or #RRGGBB), no raw
# icon code point (an AppIcon made from a number, a Material code point, a \u escape of one).
bad=$(grep -rnE --include='*.cpp' --include='*.h' \
  'setStyleSheet\(|0x[fF]{2}[0-9A-Fa-f]{6}\b|#[0-9A-Fa-f]{6}\b|AppIcon[[:space:]]*[({][[:space:]]*0x|AppIcon[[:space:]]+[A-Za-z_0-9]+[[:space:]]*[({][[:space:]]*0x|\b0x[eEfF][0-9a-fA-F]{3}\b|\\u[eEfF][0-9a-fA-F]{3}' \
  "$ROOT/app/features" | grep -vE '^\S+:[0-9]+:\s*//' || true)
if [ -n "$bad" ]; then
  echo "lint: style sheet, colour literal or raw icon code point under app/features (use the tokens in"
  echo "core/theme/app_tokens.h, AppIcons and the components in app/shared/widgets):"
  echo "$bad"
  exit 1
fi

echo "lint: ok"
