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
# Layers point one way, checked before a build with the rules the configure step applies
# (cmake/Lumora.cmake): the same spellings ("features/x.h", <features/x.h>, "app/features/x.h",
# relative ones resolved against the including file, every path with its "." and ".." segments
# resolved), the same lists of what each part may not include.
if ! python3 - "$ROOT" <<'PY'
import os, posixpath, re, sys
root = sys.argv[1]
cmake = open(os.path.join(root, "cmake", "Lumora.cmake"), encoding="utf-8").read()

def rules(name):
    body = re.search(r"set\(" + name + r"\s+(.*?)\)\s*$", cmake, re.S | re.M).group(1)
    return [re.compile(r.replace("\\\\", "\\")) for r in re.findall(r'"((?:[^"\\]|\\.)*)"', body)]

above_platform, above_ui, app_headers = (rules(n) for n in
    ("LUMORA_ABOVE_PLATFORM", "LUMORA_ABOVE_UI", "LUMORA_APP_HEADERS"))
include = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(["<])([^">]*)[">]')

def includes(path):
    here = os.path.dirname(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = include.match(line)
            if not m:
                continue
            header = m.group(2)
            if m.group(1) == '"' and (re.match(r"\.\.?/", header) or os.path.exists(os.path.join(here, header))):
                header = os.path.relpath(os.path.normpath(os.path.join(here, header)), root).replace(os.sep, "/")
            # "core/../features/x.h" is "features/x.h" to the compiler, and so to the rules.
            header = posixpath.normpath(header) if header else header
            yield re.sub(r"^app/", "", header)

def sources(*dirs):
    for d in dirs:
        for base, _, names in os.walk(os.path.join(root, d)):
            for n in sorted(names):
                if n.endswith((".cpp", ".h")):
                    yield os.path.join(base, n)

bad = []
def check(part, paths, forbidden):
    for path in paths:
        for header in includes(path):
            if any(rx.search(header) for rx in forbidden):
                bad.append(f"  {part}: {os.path.relpath(path, root)}: {header}")

ui_folder = re.compile(r"/app/core/(theme|ui|navigation)/|/app/core/.+/presentation/")
core = list(sources("app/core"))
check("app_platform", [p for p in core if not ui_folder.search(p)] + list(sources("app/l10n")), above_platform)
check("app_ui", [p for p in core if ui_folder.search(p)] + list(sources("app/shared")), above_ui)
for part in ("kit", "cloud", "engine"):
    check(part, sources(part), app_headers)
features = os.path.join(root, "app", "features")
for name in sorted(os.listdir(features)):
    if not os.path.isdir(os.path.join(features, name)):
        continue
    uses = set()
    lists = os.path.join(features, name, "CMakeLists.txt")
    if os.path.exists(lists):
        m = re.search(r"lumora_app_feature\((.*?)\)", open(lists, encoding="utf-8").read(), re.S)
        words = re.sub(r"#.*", "", m.group(1)).split() if m else []
        if "USES" in words:
            for w in words[words.index("USES") + 1:]:
                if w == "ALONE":
                    break
                uses.add(w)
    allowed = uses | {name}
    for path in sources(os.path.join("app", "features", name)):
        for header in includes(path):
            m = re.match(r"features/([^/]+)/", header)
            if header.startswith("root/") or (m and m.group(1) not in allowed):
                bad.append(f"  app_feature_{name}: {os.path.relpath(path, root)}: {header}")
if bad:
    print("lint: these includes point the wrong way (root -> features -> app_ui -> app_platform -> kit, cloud, engine;")
    print("a feature includes another only when its lumora_app_feature(USES ...) names it):")
    print("\n".join(bad))
    sys.exit(1)
PY
then
  exit 1
fi

# One look system: pages take colours, type and spacing from the named tokens (core/theme/app_tokens.h)
# and icons from AppIcons, and are built from the shared components; only the components in app/shared
# paint and style. A colour literal is 0xAARRGGBB, #RRGGBB, rgb()/rgba() with numbers, QColor(r, g, b)
# or a named Qt colour (Qt::white).
colour='0x[0-9A-Fa-f]{8}\b|#[0-9A-Fa-f]{6}\b|rgba?\([[:space:]]*[0-9]|QColor[[:space:]]*[({][[:space:]]*(0x[0-9A-Fa-f]+|[0-9]+)[[:space:]]*,|Qt::(white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|transparent|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow|color0|color1)\b'
code_lines() { grep -vE '^\S+:[0-9]+:\s*//' || true; }

# Under app/features: no style sheets, no colour literal, no raw icon code point (an AppIcon made from a
# number, a Material code point, a \u escape of one). A feature with a look of its own keeps its inks,
# glyphs and sizes in one presentation/<feature>_look.h, the one place of a feature that holds colour
# and icon numbers (a value that is a theme role is written as the role; test_app_core checks it).
look='^[^:]*/app/features/([^/]+)/presentation/\1_look\.h:'
bad=$( { grep -rnE --include='*.cpp' --include='*.h' \
  "$colour|AppIcon[[:space:]]*[({][[:space:]]*0x|AppIcon[[:space:]]+[A-Za-z_0-9]+[[:space:]]*[({][[:space:]]*0x|\b0x[eEfF][0-9a-fA-F]{3}\b|\\\\u[eEfF][0-9a-fA-F]{3}" \
  "$ROOT/app/features" | grep -vE "$look";
  grep -rnE --include='*.cpp' --include='*.h' 'setStyleSheet\(' "$ROOT/app/features"; } | code_lines || true)
if [ -n "$bad" ]; then
  echo "lint: style sheet, colour literal or raw icon code point under app/features (use the tokens in"
  echo "core/theme/app_tokens.h, AppIcons and the components in app/shared/widgets):"
  echo "$bad"
  exit 1
fi

# Features space their layouts with the spacing tokens (AppSpace), never a number of their own.
bad=$(grep -rnE --include='*.cpp' --include='*.h' \
  'set(Spacing|HorizontalSpacing|VerticalSpacing)\([[:space:]]*[1-9]|setContentsMargins\([^)]*[(,][[:space:]]*[1-9][0-9]*[[:space:]]*[,)]' \
  "$ROOT/app/features" | code_lines || true)
if [ -n "$bad" ]; then
  echo "lint: literal spacing under app/features (use AppSpace in core/theme/app_tokens.h):"
  echo "$bad"
  exit 1
fi

# The frame (navigation, banners, every core screen folder, the shared components, the composition
# root) takes its colours from the tokens too. Named exceptions:
#  - the brand painters, whose gradients and glows are their own look, and the looks of the shared
#    components (shared/widgets/<component>_look.h);
#  - the components that style a native control (a menu, a tab bar, a slider, a scroll bar, a text
#    field) through a style sheet; their sheets are built from the tokens (AppColors::css).
frame=("$ROOT/app/core/navigation" "$ROOT/app/shared" "$ROOT/app/root")
while IFS= read -r dir; do frame+=("$dir"); done < <(find "$ROOT/app/core" -type d -name presentation)
brand_painters='shared/widgets/([a-z_]+_look|ai_glow_button|brand_action_tile|brand_hero|brand_hero_chip|brand_mark|brand_paint|brand_primary_action_card|brand_section|brand_stat_tile|chapter_register_grid)\.(h|cpp):'
sheet_stylers='core/navigation/(common_app_bar|profile_menu_button)\.cpp:|core/remote/presentation/volume_control\.cpp:|core/update/presentation/update_banner\.cpp:|shared/widgets/(line_edit_side|menu_text_button|page_column|select_box|text_area|text_field)\.cpp:'
bad=$( { grep -rnE --include='*.cpp' --include='*.h' "$colour" "${frame[@]}" | grep -vE "$brand_painters";
         grep -rnE --include='*.cpp' --include='*.h' 'setStyleSheet\(' "${frame[@]}" | grep -vE "$sheet_stylers"; } | code_lines || true)
if [ -n "$bad" ]; then
  echo "lint: colour literal or style sheet in the frame outside the named painters (use the tokens in"
  echo "core/theme/app_tokens.h and the components in app/shared/widgets):"
  echo "$bad"
  exit 1
fi

# Colour tokens are named by the role they play, so that a change of one role moves nothing else; the
# old hue names (one name serving many roles) stay out.
bad=$(grep -rnE --include='*.cpp' --include='*.h' \
  'AppColors::(deepBlue|skyBlue|brandNavy|darkNavy|teal|tealFill|saffron|saffronLight|saffronGlow|saffronClear|saffronOnDark|consoleNavy|pageNavy|amber|onAmber|deepOrange|blueGrey|blueGreyLight|videoSiteRed|accent[A-Z][A-Za-z]*)\b' \
  "$ROOT/app" "$ROOT/tests" "$ROOT/bench" | code_lines || true)
if [ -n "$bad" ]; then
  echo "lint: a colour token named by its hue (name the role it plays in core/theme/app_tokens.h):"
  echo "$bad"
  exit 1
fi

# The provider container is handed down from the composition root: a widget takes it from its owner
# and never reads the process-wide one.
bad=$(grep -rnE --include='*.cpp' --include='*.h' 'ProviderContainer::current\(' "$ROOT/app" |
  grep -v '^[^:]*/app/root/app_startup\.cpp:' | code_lines || true)
if [ -n "$bad" ]; then
  echo "lint: the global provider container read outside the composition root (take it from the owner):"
  echo "$bad"
  exit 1
fi

# Work nobody awaits belongs to the object that owns it: a caller asks that object to start it (its
# own start method, on its own task scope) and never detaches, or spawns on its own scope, another
# object's member coroutine, which that object's guard would not cover. A page's own static coroutine
# that takes a QPointer to the page (`kit::detached(_save(QPointer(this), ...))`) stays allowed.
bad=$(cd "$ROOT" && find app cloud engine plugins host \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort |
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

# No forwarding wrappers: a free coroutine or a coroutine lambda whose only statement awaits a call
# (`co_await sync->syncAll(id);`) adds a frame and a name, and hides which object runs the work. Await
# the call itself, or ask its owner to start it (its start method, on its own task scope). A
# member coroutine that answers for its own object stays allowed.
bad=$(cd "$ROOT" && find app cloud engine plugins host \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort |
  xargs perl -0ne '
    my $call = qr/(?:co_return\s+)?co_await\s+[A-Za-z_][\w:]*(?:\((?:[^()]|\([^()]*\))*\))?(?:\s*(?:\.|->)\s*[A-Za-z_]\w*(?:\((?:[^()]|\([^()]*\))*\))?)*\s*;/;
    my $params = qr/\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)/;
    for my $rx (qr/(?:^|\n)[ \t]*(?:static\s+|inline\s+)*QCoro::Task<(?:[^<>]|<[^<>]*>)*>\s+[A-Za-z_]\w*\s*$params\s*\{\s*$call\s*\}/,
                qr/\]\s*$params\s*(?:mutable\s*)?->\s*QCoro::Task<(?:[^<>]|<[^<>]*>)*>\s*\{\s*$call\s*\}/) {
      while (/$rx/g) {
        my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//) + (substr($&, 0, 1) eq "\n" ? 1 : 0);
        print "$ARGV:$line\n";
      }
    }' || true)
if [ -n "$bad" ]; then
  echo "lint: a coroutine that only awaits another call (await the call itself, or ask its owner to start it):"
  echo "$bad"
  exit 1
fi

# moc runs without include paths (CMakeLists.txt, LUMORA_MOC_INCLUDES): a file it reads must not
# hold a preprocessor condition, which moc would decide without the macros the includes define.
bad=$(cd "$ROOT" && grep -rlE --include='*.h' --include='*.cpp' '\bQ_(OBJECT|GADGET|NAMESPACE)\b' kit cloud engine plugins app host tests bench 2>/dev/null |
  xargs -r grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b' || true)
if [ -n "$bad" ]; then
  echo "lint: preprocessor condition in a file that moc reads (moc runs without the include paths, so it"
  echo "cannot see the macros such a condition tests; move the condition out of the file):"
  echo "$bad"
  exit 1
fi

# Coroutine shapes that a compiler of this platform gets wrong (scripts/lint_coroutines.py says which).
if ! bad=$(python3 "$ROOT/scripts/lint_coroutines.py" "$ROOT/kit" "$ROOT/cloud" "$ROOT/engine" "$ROOT/plugins" \
  "$ROOT/app" "$ROOT/host" "$ROOT/tests" "$ROOT/bench"); then
  echo "lint: a temporary or a condition that a coroutine must not hold inside an awaited expression:"
  echo "$bad"
  exit 1
fi

echo "lint: ok"
