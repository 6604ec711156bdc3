#!/bin/sh
# Scan throughput of the header scanner side by side with Universal Ctags.
#
#   bench/compare_ctags.sh [BUILD_DIR] [MB]
#
# BUILD_DIR is a build configured with -DZU_BUILD_BENCH=ON (default
# build-bench, configured and built here in Release when missing). The
# script generates a header tree of MB megabytes (default 100), scans it
# and a real header tree (/usr/include/FL from libfltk1.3-dev, or
# $ZU_REAL_TREE) with zu_scan_tree and with ctags, and prints MB/s and the
# ratio (processor time). It also times a second scan of the unchanged tree, a scan after
# touching 1% of the headers, and a scan in which every class changed
# length against a fresh scan of the same tree.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
mb=${2:-100}
real=${ZU_REAL_TREE:-/usr/include/FL}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bench/zu_scan_tree" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu_scan_tree >/dev/null
fi
scan="$build/bench/zu_scan_tree"

python3 "$here/bench/gen_headers.py" "$work/tree" --mb "$mb" >/dev/null
python3 "$here/bench/gen_headers.py" "$work/tree2" --mb "$mb" --variant 1 >/dev/null

# Processor seconds (user + system) of a command: both tools run on one
# thread, and this stays fair when other work shares the machine.
seconds() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null
  awk '{ print $1 + $2 }' "$work/time"
}

bytes_of() { find "$1" -type f \( -name '*.h' -o -name '*.H' \) -printf '%s\n' | awk '{s+=$1} END {print s}'; }

report() {  # name bytes zu_seconds ctags_seconds
  awk -v n="$1" -v b="$2" -v z="$3" -v c="$4" 'BEGIN {
    printf "%-28s %8.1f MB  zu %7.1f MB/s  ctags %6.1f MB/s  ratio %5.1f\n",
      n, b / 1e6, b / 1e6 / z, b / 1e6 / c, c / z }'
}

for tree in "$work/tree" "$real"; do
  [ -d "$tree" ] || { echo "no tree at $tree (apt-get install -y libfltk1.3-dev)"; continue; }
  b=$(bytes_of "$tree")
  cat $(find "$tree" -type f) >/dev/null  # same page cache for both
  z=$(seconds "$scan" "$work/lib" "$tree" --fresh)
  c=$(seconds ctags -R --fields=+S --c++-kinds=+p -f "$work/tags" "$tree")
  report "$(basename "$tree")" "$b" "$z" "$c"
done

b=$(bytes_of "$work/tree")
"$scan" "$work/lib" "$work/tree" --fresh >/dev/null
again=$(seconds "$scan" "$work/lib" "$work/tree")
find "$work/tree" -name '*.h' | awk 'NR % 100 == 0' | xargs touch
touched=$(seconds "$scan" "$work/lib" "$work/tree")
fresh=$(seconds "$scan" "$work/lib" "$work/tree" --fresh)
fresh2=$(seconds "$scan" "$work/fresh2" "$work/tree2" --fresh)
changed=$(seconds "$scan" "$work/lib" "$work/tree2")
awk -v b="$b" -v f="$fresh" -v a="$again" -v t="$touched" -v f2="$fresh2" -v ch="$changed" 'BEGIN {
  printf "fresh scan                   %6.2f s\n", f
  printf "second scan, unchanged       %6.2f s  (%.3f of fresh)\n", a, a / f
  printf "after touching 1%%            %6.2f s  (%.3f of fresh)\n", t, t / f
  printf "every class changed length   %6.2f s  (%.2f x a fresh scan of that tree: %.2f s)\n", ch, ch / f2, f2
}'
