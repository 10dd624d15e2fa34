#!/usr/bin/env bash
# Installs what bench/compare.py compares the program with: pandas (run by
# /usr/bin/python3) and the JSON readers RapidJSON and simdjson. Only the
# benchmarks use them; the build and the tests do not need them.
set -euo pipefail
bash "$(dirname "$0")/install_packages.sh" python3-pandas rapidjson-dev libsimdjson-dev
