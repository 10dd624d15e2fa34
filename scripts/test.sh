#!/usr/bin/env bash
# Sets everything up, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A decimal-comma locale for the spreadsheet writer's locale test.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEHENG_SANITIZE=ON -DHEHENG_WERROR=ON \
  -DHEHENG_BENCH=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc 2>/dev/null || echo 2)"
run_ctest() { (cd build-test && ctest --output-on-failure -j "$jobs"); }
# The remembered-login test talks to a real Secret Service when one can be
# started: a private D-Bus session with an unlocked gnome-keyring.
if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
  keyring_home="$(mktemp -d)"
  trap 'rm -rf "$keyring_home"' EXIT
  export XDG_DATA_HOME="$keyring_home" XDG_RUNTIME_DIR="$keyring_home"
  chmod 700 "$keyring_home"
  dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; cd build-test && ctest --output-on-failure -j '"$jobs"
else
  run_ctest
fi
