#!/usr/bin/env bash
# Sets everything up, builds the release build and starts 禾衡 with the
# sample data in its application directory (the folder of the executable).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEHENG_TESTS=OFF >/dev/null
cmake --build build-release --target heheng
app_dir="$(pwd)/build-release"
if [ ! -f "$app_dir/swyycf.txt" ]; then
  cp data/swyycf.txt "$app_dir/swyycf.txt"
  echo "示例食材数据已复制到 $app_dir/swyycf.txt"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$app_dir/heheng"
fi
exec "$app_dir/heheng"
