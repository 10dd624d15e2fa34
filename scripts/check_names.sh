#!/usr/bin/env bash
# Checks the naming rule of .clang-tidy over every source file of src/ and the
# headers of src/ that they include, with the compile commands of the test
# build (scripts/test.sh makes build-test/compile_commands.json); fails on any
# finding. Compiler warnings are left to the build, which treats them as
# errors. run-clang-tidy comes with clang-tidy from scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
database=build-test
if [ ! -f "$database/compile_commands.json" ]; then
  echo "$database/compile_commands.json is missing: run scripts/test.sh first" >&2
  exit 1
fi
jobs="$(nproc 2>/dev/null || echo 2)"
# The sources of this work tree only (not the generated files of a build
# folder), whatever folder the work tree lies in.
root="$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')"
log="$database/clang-tidy.log"
if ! run-clang-tidy -p "$database" -quiet -j "$jobs" -header-filter "^$root/src/" \
    -extra-arg=-Wno-everything "^$root/src/.*\.cpp$" >"$log" 2>&1; then
  sed -E 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -E '^(clang-tidy|[0-9]+ warnings? generated\.)' || true
  exit 1
fi
echo "Names: no findings in src/"
