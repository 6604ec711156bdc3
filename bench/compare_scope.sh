#!/bin/sh
# Parse time of the scope tracker side by side with Universal Ctags.
#
#   bench/compare_scope.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR is a build configured with -DZU_BUILD_BENCH=ON (default
# build-bench, configured and built here in Release when missing). Both
# tools read the same files as whole processes, RUNS times each (default
# 20): the generated 10,000-line source, and googletest's gtest.cc when
# Debian's googletest package is installed. ctags runs with local variables
# and scope fields, the nearest it has to what the tracker records. The
# script also prints the tracker's in-process time per parse.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
runs=${2:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-scope.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bench/zu_scope_parse" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu_scope_parse >/dev/null
fi
parse="$build/bench/zu_scope_parse"
command -v ctags >/dev/null || "$here/scripts/deps.sh" universal-ctags

"$parse" --write "$work/source.cpp"
files="$work/source.cpp"
[ -f /usr/src/googletest/googletest/src/gtest.cc ] && files="$files /usr/src/googletest/googletest/src/gtest.cc"

seconds() {  # seconds of RUNS runs of a command
  start=$(date +%s.%N)
  i=0
  while [ "$i" -lt "$runs" ]; do "$@" >/dev/null; i=$((i + 1)); done
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

for f in $files; do
  cat "$f" >/dev/null
  z=$(seconds "$parse" "$f" 1)
  c=$(seconds ctags --languages=C++ --kinds-C++=+l --fields=+S -o - "$f")
  awk -v n="$(basename "$f")" -v z="$z" -v c="$c" -v r="$runs" 'BEGIN {
    printf "%-14s per process: zu %6.2f ms  ctags %6.2f ms  ctags/zu %5.1f\n", n, z * 1e3 / r, c * 1e3 / r, c / z }'
  printf '%-14s in process:  ' "$(basename "$f")"
  "$parse" "$f" 300
  printf "%-14s extended:    " "$(basename "$f")"
  "$parse" "$f" 300 --extended
done
