#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: asks apt-get only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  nlohmann-json3-dev libxlsxwriter-dev libzip-dev qtkeychain-qt6-dev libpcre2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-noto-color-emoji xvfb xauth python3 python3-openpyxl
  gnome-keyring dbus-daemon libsecret-1-0 locales poppler-utils
)

bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"
