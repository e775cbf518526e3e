#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent and quick: dpkg is asked first, apt only runs when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential clang-16 libclang-rt-16-dev cmake ninja-build ccache pkg-config git mold lld time
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools libqt6opengl6-dev libgl-dev
  qt6-svg-dev qt6-pdf-dev libqt6pdfwidgets6 qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  qt6-charts-dev qt6-multimedia-dev qt6-speech-dev
  qcoro-qt6-dev
  libsqlite3-dev libssl-dev nlohmann-json3-dev
  libmpv-dev ffmpeg libpoppler-qt6-dev libcairo2-dev libpango1.0-dev
  libxlsxwriter-dev libquazip1-qt6-dev libzip-dev
  libqrencode-dev libzxing-dev libopencv-dev
  libespeak-ng-dev espeak-ng-data libpocketsphinx-dev pocketsphinx pocketsphinx-en-us
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-core fonts-material-design-icons-iconfont fonts-noto-color-emoji xvfb xauth xdotool x11-utils imagemagick poppler-utils dbus locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The media tests also run under the Hindi locale, which a fresh machine does not have.
make_hindi_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^hi_IN\.utf-\?8$'; then
    $SUDO localedef -i hi_IN -f UTF-8 hi_IN.UTF-8 || echo "install-deps: could not make hi_IN.UTF-8"
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  make_hindi_locale
  exit 0
fi

echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
make_hindi_locale
echo "install-deps: done"
