#!/usr/bin/env bash
# Runs inside a virtual X server of 1366x768, the smallest screen the
# program accepts (test.sh starts it), on a Chinese Windows (code page 936):
# installs 禾衡 with its setup program into a folder whose name holds Chinese
# characters and a space; starts heheng.exe without arguments from another
# folder and compares its calculation printout with the Linux one byte for
# byte; then starts it as its users do, through the start-menu entry, in a
# Wine desktop of the screen's size (where the window is maximised as on
# Windows), logs in as the initial admin, checks that Ctrl+N does nothing
# while Caps Lock is on (Caps Lock reaches the program through the native
# modifiers of Windows key events) and asks for a formula when it is off,
# composes a formula, closes the window, saves the formula when asked and
# finds it in formulas.txt; last it uninstalls the program and checks that
# the data and the registry's note of their folder stay. Pictures go to
# build-windows/screenshots/.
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
app_pid=""
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
trap stop_app EXIT
fail() {
  import -window root "$shots/$1.png"
  echo "$2 (see $shots/$1.png)" >&2
  exit 1
}

# Started without arguments from another folder: the data files belong
# beside heheng.exe all the same. The program writes its printout before the
# login window opens, and closing that window ends it with status 0.
(cd "$WINEPREFIX/drive_c/users" && exec bash "$root/scripts/windows/wine-run.sh" \
  'C:\users\Public\禾衡 测试\heheng.exe') >"$printout" 2>"$build/startup-stderr.txt" &
app_pid=$!
if ! login_window="$(wait_window "用户登录")"; then
  fail no-login "No login window appeared (stderr: $build/startup-stderr.txt)"
fi
sleep 2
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
xdotool key alt+F4
status=0
wait "$app_pid" || status=$?
app_pid=""
if [ "$status" -ne 0 ]; then
  echo "Closing the login window ended the program with status $status" >&2
  exit 1
fi
echo "    closing the login window ends the program with status 0"

# As the start menu starts it: the shell opens the entry's shortcut, which
# names heheng.exe and the installation folder as working folder, without
# arguments. The Wine desktop has the screen's size.
start_menu='C:\users\'"$(id -un)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\禾衡\禾衡.lnk'
read -r screen_w screen_h < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
bash "$root/scripts/windows/wine-run.sh" explorer "/desktop=heheng,${screen_w}x${screen_h}" \
  start /wait "$start_menu" >"$build/startmenu-stdout.txt" 2>"$build/startmenu-stderr.txt" &
app_pid=$!
login_window="$(wait_window "用户登录")" || fail no-login-start-menu "No login window from the start-menu entry"
sleep 2
import -window root "$shots/login.png"
echo "    login window from the start-menu entry: $shots/login.png"
xdotool type --delay 60 admin
xdotool key Tab
xdotool type --delay 60 qzwek908
xdotool key Return
wait_window "食品营养成分辅助计算软件" >/dev/null || fail login-failed "No main window after logging in"
sleep 3
xdotool search --name "食品营养成分辅助计算软件" >/dev/null 2>&1 || fail main-crashed "The main window closed after login"
import -window root "$shots/main.png"
echo "    logged in as admin, main window at ${screen_w}x${screen_h}: $shots/main.png"

# Caps Lock on: Ctrl+N is not the shortcut; off: it is, and with no formula
# yet it says so in a box titled 提示 and then opens the new-formula dialog.
xdotool key Caps_Lock
sleep 0.5
xdotool key ctrl+n
sleep 3
if xdotool search --name "^提示$" >/dev/null 2>&1; then
  fail caps-lock-failed "Ctrl+N ran with Caps Lock on"
fi
xdotool key Caps_Lock
sleep 0.5
xdotool key ctrl+n
wait_window "^提示$" >/dev/null || fail shortcut-failed "Ctrl+N did nothing with Caps Lock off"
sleep 1
import -window root "$shots/shortcut.png"
echo "    Ctrl+N ignored with Caps Lock on, taken with it off: $shots/shortcut.png"

# A formula composed as a user composes it: named in the new-formula dialog,
# a food double-clicked in the picker (the left pane's table, whose rows lie
# below the middle of the screen's height), saved when the window closes.
formula_name=StartupCheck
xdotool key Return
wait_window "新建配方" >/dev/null || fail no-new-formula "No new-formula dialog after the notice"
sleep 1
xdotool type --delay 60 "$formula_name"
xdotool key Return
wait_window "^成功$" >/dev/null || fail new-formula-failed "The new formula was not made"
sleep 1
xdotool key Return
sleep 1
xdotool mousemove 60 $((screen_h * 6 / 10)) click --repeat 2 --delay 80 1
sleep 2
import -window root "$shots/formula.png"
xdotool key alt+F4
wait_window "^确认$" >/dev/null || fail no-save-question "Closing with an unsaved formula did not ask to save it"
sleep 1
import -window root "$shots/close-question.png"
xdotool key Return
# A box that the save shows on its way is answered; the window then closes.
for _ in $(seq 1 60); do
  xdotool search --name "食品营养成分辅助计算软件" >/dev/null 2>&1 || break
  if xdotool search --name "^(成功|提示)$" >/dev/null 2>&1; then xdotool key Return; fi
  sleep 0.5
done
stop_app
formulas="$install_dir_unix/formulas.txt"
if ! grep -q "\"name\": \"$formula_name\"" "$formulas" 2>/dev/null ||
  ! grep -q '"食物名称"' "$formulas"; then
  echo "The composed formula is not in formulas.txt (see $shots/formula.png)" >&2
  exit 1
fi
echo "    formula composed, saved on closing and found in formulas.txt: $shots/formula.png"

# The uninstaller removes the program and keeps the data files beside it,
# and the note of their folder from which a new setup proposes it.
uninstall() {
  run "$install_dir_unix/uninstall.exe" /S
  for _ in $(seq 1 60); do
    [ -f "$install_dir_unix/heheng.exe" ] || break
    sleep 0.5
  done
}
uninstall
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
# A new setup without a folder given takes the one the registry names, so
# the program finds the data again; the data files stay as they are.
users_before="$(cat "$install_dir_unix/.users.json")"
cp "$build/heheng-$version-setup.exe" "$WINEPREFIX/drive_c/heheng-setup.exe"
run cmd /c 'C:\heheng-setup.exe /S'
rm -f "$WINEPREFIX/drive_c/heheng-setup.exe"
if [ ! -f "$install_dir_unix/heheng.exe" ]; then
  echo "After an uninstall a new setup did not install into the folder that holds the data" >&2
  exit 1
fi
if [ "$(cat "$install_dir_unix/.users.json")" != "$users_before" ] || ! grep -q "$formula_name" "$install_dir_unix/formulas.txt"; then
  echo "A new setup over the kept data files changed them" >&2
  exit 1
fi
echo "    a new setup installs into the folder that holds the data, and keeps them"
uninstall
