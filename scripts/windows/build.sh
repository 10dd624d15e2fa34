#!/usr/bin/env bash
# Cross-builds heheng.exe and the test programs for Windows with MinGW-w64
# (the toolchain comes from toolchain.sh, built on first use), deploys the
# program with the DLLs and Qt plugins it needs into build-windows/dist/, and
# packs it as an NSIS installer and a portable zip:
#   build-windows/heheng-<version>-setup.exe
#   build-windows/heheng-<version>-portable.zip
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"

bash scripts/windows/toolchain.sh
prefix="$(bash scripts/windows/toolchain.sh --print-prefix)"
target=x86_64-w64-mingw32
build="$root/build-windows"
dist="$build/dist"
version="$(sed -n 's/^project(heheng VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
jobs="$(nproc 2>/dev/null || echo 2)"

echo "==> Configuring the Windows build in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" \
  -DHEHENG_TESTS=ON -DHEHENG_WERROR=OFF >/dev/null
echo "==> Building heheng.exe and the test programs"
cmake --build "$build" -j "$jobs"

# Deploys heheng.exe with exactly the DLLs it loads: each one named in the
# import tables of the program and its plugins is taken from the toolchain
# when it is there, else it must be one that Windows itself provides.
echo "==> Deploying into $dist"
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles"
cp "$build/heheng.exe" "$dist/"
cp "$prefix/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$prefix/plugins/styles/"*.dll "$dist/styles/"
gcc_runtime_dir="$(dirname "$("$target-g++-posix" -print-file-name=libstdc++-6.dll)")"
search_dirs=("$prefix/bin" "/usr/$target/lib" "$gcc_runtime_dir")
wine_system_dir=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
declare -A seen=()
system_dlls=()
pending=("$dist/heheng.exe" "$dist/platforms/qwindows.dll" "$dist/styles/"*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  binary="${pending[0]}"
  pending=("${pending[@]:1}")
  while read -r dll; do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    found=""
    for d in "${search_dirs[@]}"; do
      if [ -f "$d/$dll" ]; then found="$d/$dll"; break; fi
    done
    if [ -n "$found" ]; then
      cp "$found" "$dist/"
      pending+=("$dist/$dll")
    elif [ -f "$wine_system_dir/$key" ] || [[ "$key" == api-ms-win-* ]]; then
      system_dlls+=("$dll")
    else
      echo "heheng.exe needs $dll, which is neither in the toolchain nor part of Windows" >&2
      exit 1
    fi
  done < <("$target-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
done
# Debian's MinGW runtime DLLs carry debug information; the program needs none.
"$target-strip" --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll
echo "    DLLs deployed: $(cd "$dist" && ls ./*.dll | sed 's|^\./||' | tr '\n' ' ')"
echo "    from Windows: ${system_dlls[*]}"
echo "    plugins: platforms/qwindows.dll $(cd "$dist" && ls styles/*.dll | tr '\n' ' ')"
echo "    Qt's Chinese texts (qtbase_zh_CN.qm) are compiled into heheng.exe"

echo "==> Making the installer"
{
  for f in "$dist"/*; do
    [ -f "$f" ] && echo "Delete \"\$INSTDIR\\$(basename "$f")\""
  done
} >"$build/uninstall-files.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DDIST="$dist" -DSAMPLE="$root/data/swyycf.txt" \
  -DUNINSTALL_FILES="$build/uninstall-files.nsh" -DOUTFILE="$build/heheng-$version-setup.exe" \
  scripts/windows/installer.nsi

echo "==> Making the portable zip"
portable="$build/heheng-$version"
rm -rf "$portable" "$portable-portable.zip"
cp -r "$dist" "$portable"
mkdir -p "$portable/sample-data"
cp data/swyycf.txt "$portable/sample-data/"
(cd "$build" && zip -qr "heheng-$version-portable.zip" "heheng-$version")
rm -rf "$portable"

echo "==> Done"
ls -l "$build/heheng-$version-setup.exe" "$build/heheng-$version-portable.zip" | awk '{print "    " $5 " bytes  " $9}'
