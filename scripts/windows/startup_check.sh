#!/usr/bin/env bash
# Runs inside a virtual X server (test.sh starts it): installs 禾衡 with its
# setup program into a folder whose name holds Chinese characters and a
# space, starts it, compares its calculation printout with the Linux one byte
# for byte, photographs the login window, logs in as the initial admin and
# photographs the main window; then checks that Ctrl+N does nothing while
# Caps Lock is on and asks for a formula when it is off (Caps Lock reaches
# the program through the native modifiers of Windows key events). Pictures
# go to build-windows/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
build="$root/build-windows"
version="$(sed -n 's/^project(heheng VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
run() { bash scripts/windows/wine-run.sh "$@"; }
shots="$build/screenshots"
mkdir -p "$shots"

# A Wine session started without a display (the test run's) has a desktop
# process that cannot draw: end it, so that this one starts on this display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

install_dir_unix="$WINEPREFIX/drive_c/users/Public/禾衡 测试"
rm -rf "$install_dir_unix"
# NSIS takes /D= only unquoted and last, so cmd passes the line as it is;
# the setup program is copied to C:\ so that its own path has no blank.
cp "$build/heheng-$version-setup.exe" "$WINEPREFIX/drive_c/heheng-setup.exe"
run cmd /c 'C:\heheng-setup.exe /S /D=C:\users\Public\禾衡 测试'
rm -f "$WINEPREFIX/drive_c/heheng-setup.exe"
for f in heheng.exe uninstall.exe swyycf.txt platforms/qwindows.dll; do
  if [ ! -f "$install_dir_unix/$f" ]; then
    echo "The setup program did not install $f into $install_dir_unix" >&2
    exit 1
  fi
done
echo "    installed into C:\\users\\Public\\禾衡 测试"

# Waits up to 120 s for a window of the given title; prints its id.
wait_window() {
  local id=""
  for _ in $(seq 1 240); do
    id="$(xdotool search --name "$1" 2>/dev/null | head -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.5
  done
  return 1
}

printout="$build/startup-printout.txt"
# Qt's DirectWrite font engine: with its default GDI engine Qt crashes on the
# outline metrics that Wine's GDI gives for the colour emoji font it falls
# back to (the main window's texts hold emoji); Windows has its own emoji font.
(cd "$install_dir_unix" && exec bash "$root/scripts/windows/wine-run.sh" heheng.exe \
  -platform windows:fontengine=directwrite) >"$printout" 2>"$build/startup-stderr.txt" &
app_pid=$!
stop_app() { kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; }
trap stop_app EXIT

if ! login_window="$(wait_window "用户登录")"; then
  import -window root "$shots/no-login.png"
  echo "No login window appeared (see $shots/no-login.png and $build/startup-stderr.txt)" >&2
  exit 1
fi
sleep 2
import -window root "$shots/login.png"
echo "    login window shown: $shots/login.png"

if ! cmp "$printout" tests/data/nrv_verification.txt; then
  echo "The calculation printout differs from the Linux build's" >&2
  exit 1
fi
echo "    calculation printout identical to the Linux build's ($(wc -c <"$printout") bytes)"

for f in .users.json heheng_settings.json; do
  if [ ! -f "$install_dir_unix/$f" ]; then
    echo "No $f in the application directory (the folder of heheng.exe)" >&2
    exit 1
  fi
done
echo "    data files made beside heheng.exe"

xdotool windowactivate --sync "$login_window" 2>/dev/null || xdotool windowfocus "$login_window"
sleep 0.5
xdotool type --delay 60 admin
xdotool key Tab
xdotool type --delay 60 qzwek908
xdotool key Return
if ! wait_window "食品营养成分辅助计算软件" >/dev/null; then
  import -window root "$shots/login-failed.png"
  echo "No main window after logging in (see $shots/login-failed.png)" >&2
  exit 1
fi
sleep 3
import -window root "$shots/main.png"
echo "    logged in as admin: $shots/main.png"

# Caps Lock on: Ctrl+N is not the shortcut; off: it is, and with no formula
# yet it says so in a box titled 提示.
main_window="$(xdotool search --name "食品营养成分辅助计算软件" | head -1)"
xdotool windowfocus "$main_window" 2>/dev/null || true
xdotool key Caps_Lock
sleep 0.5
xdotool key ctrl+n
sleep 3
if xdotool search --name "^提示$" >/dev/null 2>&1; then
  import -window root "$shots/caps-lock-failed.png"
  echo "Ctrl+N ran with Caps Lock on (see $shots/caps-lock-failed.png)" >&2
  exit 1
fi
xdotool key Caps_Lock
sleep 0.5
xdotool key ctrl+n
if ! wait_window "^提示$" >/dev/null; then
  import -window root "$shots/shortcut-failed.png"
  echo "Ctrl+N did nothing with Caps Lock off (see $shots/shortcut-failed.png)" >&2
  exit 1
fi
sleep 1
import -window root "$shots/shortcut.png"
echo "    Ctrl+N ignored with Caps Lock on, taken with it off: $shots/shortcut.png"

# The uninstaller removes the program and keeps the data files beside it.
stop_app
run "$install_dir_unix/uninstall.exe" /S
for _ in $(seq 1 60); do
  [ -f "$install_dir_unix/heheng.exe" ] || break
  sleep 0.5
done
for f in heheng.exe Qt6Core.dll platforms/qwindows.dll uninstall.exe; do
  if [ -e "$install_dir_unix/$f" ]; then
    echo "The uninstaller left $f" >&2
    exit 1
  fi
done
for f in .users.json heheng_settings.json swyycf.txt; do
  if [ ! -f "$install_dir_unix/$f" ]; then
    echo "The uninstaller removed the data file $f" >&2
    exit 1
  fi
done
echo "    uninstalled: program files gone, data files kept"
