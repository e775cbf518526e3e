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

# Work nobody awaits belongs to the object that owns it: a caller asks that object to start it (its
# own start method, on its own task scope) and never detaches, or spawns on its own scope, another
# object's member coroutine, which that object's guard would not cover. A page's own static coroutine
# that takes a QPointer to the page (`kit::detached(_save(QPointer(this), ...))`) stays allowed.
# The files below still hold such calls and are to be moved to their owners' start methods; the list
# only shrinks.
detached_pending=(
  app/features/smart_board/runtime/controllers/smart_board_runtime_controller.cpp
  app/features/smart_board/runtime/player/chapter_player_page.cpp
  app/features/smart_board/runtime/player/transport_bar.cpp
)
bad=$(cd "$ROOT" && find app cloud engine plugins host \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort |
  grep -vxF -f <(printf '%s\n' "${detached_pending[@]}") |
  xargs perl -0ne '
    while (/(?:kit::detached|\.spawn)\(\s*\(?\s*[A-Za-z_]\w*(?:\([^()]*\))?(?:\s*(?:\.|->\*?)\s*[A-Za-z_]\w*(?:\([^()]*\))?)+\s*\)?\s*\(/g) {
      my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
      print "$ARGV:$line\n";
    }' || true)
if [ -n "$bad" ]; then
  echo "lint: another object's coroutine detached or spawned by its caller (give the owner a start method"
  echo "that runs it on its own kit::TaskScope):"
  echo "$bad"
  exit 1
fi

echo "lint: ok"
