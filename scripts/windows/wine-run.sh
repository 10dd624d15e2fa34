#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with the toolchain's DLLs on
# its path, in the build's private Wine prefix (made on first use). CMake
# uses it as the emulator of the cross build, so ctest runs the test
# programs through it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$(bash "$here/toolchain.sh" --print-prefix)"
target=x86_64-w64-mingw32
gcc_runtime_dir="$(dirname "$("$target-g++-posix" -print-file-name=libstdc++-6.dll)")"

export WINEPREFIX="${WINEPREFIX:-$(cd "$here/../.." && pwd)/build-windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# No Mono or Gecko download prompts: the programs need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPATH="Z:$prefix/bin;Z:/usr/$target/lib;Z:$gcc_runtime_dir"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
# Wine keeps the host's QT_* variables from Windows programs (they are meant
# for Linux Qt programs) and hands WINEQT_* on as QT_*.
for name in $(compgen -e); do
  case "$name" in QT_*) export "WINE$name=${!name}" ;; esac
done
exec wine "$@"
