#!/bin/sh
# The scanner's own walk over a header tree, side by side with Universal
# Ctags and with zu_scan_tree (which lists the tree itself and hands each
# file to the text scan), on the same files.
#
#   bench/compare_walk.sh [BUILD_DIR] [MB] [RUNS]
#
# BUILD_DIR is a build configured with -DZU_BUILD_BENCH=ON (default
# build-bench, configured and built here in Release when missing). Two
# trees are scanned: one generated with gen_headers.py (MB megabytes,
# default 100, files of about 10 KB), and 20,000 small headers of about
# 4 KB in 200 directories three levels deep, where the cost of the walk
# itself shows. Each tool runs RUNS times (default 3); the best time counts.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
mb=${2:-100}
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-walk.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bench/zu_walk_tree" ] || [ ! -x "$build/bench/zu_scan_tree" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu_walk_tree zu_scan_tree >/dev/null
fi

python3 "$here/bench/gen_headers.py" "$work/tree" --mb "$mb" >/dev/null
python3 - "$work/small" <<'PY'
import os, sys
n = 0
for a in range(20):
    for b in range(10):
        d = os.path.join(sys.argv[1], "m%d" % a, "s%d" % b)
        os.makedirs(d)
        for f in range(100):
            n += 1
            with open(os.path.join(d, "h%d.h" % f), "w") as out:
                out.write("#include <x.h>\nclass C%d : public Base {\npublic:\n  C%d();\n"
                          "  virtual ~C%d();\n  int Get(int a, int b = 3) const;\n"
                          "private:\n  int fValue;\n};\n" % (n, n, n)
                          + "// a line of comment text to pad the header\n" * 80)
PY

best() {  # best wall-clock seconds of RUNS runs of a command
  b=
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}

for tree in "$work/tree" "$work/small"; do
  bytes=$(find "$tree" -type f -printf '%s\n' | awk '{s+=$1} END {print s}')
  files=$(find "$tree" -type f | wc -l)
  cat $(find "$tree" -type f) >/dev/null  # same page cache for every tool
  walk=$(best "$build/bench/zu_walk_tree" "$work/lib" "$tree" --fresh)
  listed=$(best "$build/bench/zu_scan_tree" "$work/lib2" "$tree" --fresh)
  ctags=$(best ctags -R --fields=+S --c++-kinds=+p -f "$work/tags" "$tree")
  awk -v b="$bytes" -v n="$files" -v w="$walk" -v l="$listed" -v c="$ctags" 'BEGIN {
    printf "%.1f MB in %d files\n", b / 1e6, n
    printf "  zu walk        %6.3f s  %7.1f MB/s  %5.1f x ctags\n", w, b / 1e6 / w, c / w
    printf "  zu_scan_tree   %6.3f s  %7.1f MB/s  %5.1f x ctags\n", l, b / 1e6 / l, c / l
    printf "  ctags -R       %6.3f s  %7.1f MB/s\n", c, b / 1e6 / c
  }'
done
