#!/usr/bin/env bash
# Builds the Windows toolchain when needed, cross-builds heheng.exe, its
# installer and the test programs, runs the whole GoogleTest suite under
# Wine, then checks the installed program's start-up under Wine in a virtual
# X server: its calculation printout against the Linux one, byte for byte,
# its login window on a screenshot, and a login.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
start=$SECONDS

bash scripts/windows/build.sh

export WINEPREFIX="$root/build-windows/wine-prefix"
# One Wine server for the whole run (each program start is then quick);
# it serves this private prefix only and stops at the end.
# (the services it starts keep no output pipe of ctest's open).
bash scripts/windows/wine-run.sh cmd /c exit >/dev/null 2>&1
wineserver -p 2>/dev/null || true # fails only when one is running already
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "==> Running the test suite under Wine"
jobs="$(nproc 2>/dev/null || echo 2)"
(cd build-windows && ctest --output-on-failure -j "$jobs" --timeout 900)
# ctest shows a passing program's output only in its log: name each test
# that was skipped, with its reason.
awk '/: Skipped$/ { collecting = 1; reason = ""; next }
     /^\[  SKIPPED \] .* \(/ { if (collecting) print "    skipped " $4 ": " reason; collecting = 0; next }
     collecting && NF { reason = reason (reason == "" ? "" : " ") $0 }' \
  build-windows/Testing/Temporary/LastTest.log

echo "==> Start-up check of the installed program under Wine"
# On a Chinese Windows (code page 936, as the program's users have it; the
# shortcut of the start-menu entry keeps its target in that code page), on
# the smallest screen the program accepts.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 xvfb-run -a -s "-screen 0 1366x768x24" bash scripts/windows/startup_check.sh

echo "==> Windows suite passed in $((SECONDS - start)) s"
