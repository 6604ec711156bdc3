#!/usr/bin/env bash
# Builds everything and runs the zu command on the bundled example: a small
# "system" kit and a project built on it, scanned into two chained library
# files, then queried, and the scope tracker asked about a position in the
# project's source file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

out=${ZU_BUILD_ROOT:-build}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cmake -S . -B "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/release" -j"$(nproc)" >/dev/null

zu="$out/release/tools/zu/zu"
work="$out/example"
mkdir -p "$work"

run() {
  printf '\n$ zu %s\n' "$*"
  "$zu" "$@"
}

run scan "$work/system.zul" examples/system
run scan "$work/project.zul" examples/project
run scan "$work/project.zul" examples/project
run classes "$work/project.zul"
run show "$work/project.zul" Shape --chain "$work/system.zul"
run find "$work/project.zul" "$work/system.zul" Canvas
run scope examples/project/src/Scene.cpp --line 45 --column 7
run scope examples/project/src/Scene.cpp --line 45 --column 7 --json
