#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; skips the install when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-serialport-dev libgl-dev libxkbcommon-dev libxcb1-dev libxcb-xtest0-dev
  libsndfile1-dev libgtest-dev libgmock-dev
  fonts-dejavu-core adwaita-icon-theme libqt6svg6 xvfb xauth
  socat zip locales libssl-dev ccache python3 clang-format stress-ng
  pulseaudio pulseaudio-utils chrony openssh-server openssh-client netcat-openbsd xclip dbus-daemon at-spi2-core
)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, so the tests can show that sentences ignore the system region.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not generate de_DE.UTF-8; the locale test will be skipped."
fi
