#!/bin/sh
# Scan throughput of the header scanner side by side with Universal Ctags.
#
#   bench/compare_ctags.sh [BUILD_DIR] [MB]
#
# BUILD_DIR is a build configured with -DZU_BUILD_BENCH=ON (default
# build-bench, configured and built here in Release when missing). The
# script generates a header tree of MB megabytes (default 100) and copies
# real namespace-free header trees ($ZU_REAL_TREES, default the FLTK and
# wxWidgets headers of libfltk1.3-dev and wx3.2-headers) five times over,
# so that start-up costs do not dominate. It scans each with zu_scan_tree
# and with ctags and prints MB/s and the ratio, in processor time. The
# real copies are scanned without header times (every file parsed whole;
# with them, a copy would stop at its first class, which the copy before
# it recorded as up to date), with the default and the extended rules.
# It also times a second scan of the unchanged generated tree, a scan after
# touching 1% of its headers, and a scan in which every class changed
# length against a fresh scan of the same tree.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
mb=${2:-100}
real_trees=${ZU_REAL_TREES:-/usr/include/FL /usr/include/wx-3.2}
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

mkdir -p "$work/real"
for copy in 1 2 3 4 5; do
  for t in $real_trees; do
    [ -d "$t" ] && cp -r "$t" "$work/real/$copy-$(basename "$t")"
  done
done

ctags_seconds() { seconds ctags -R --fields=+S --c++-kinds=+p -f "$work/tags" "$1"; }
warm() { find "$1" -type f -exec cat {} + >/dev/null; }  # same page cache for both

warm "$work/tree"
b=$(bytes_of "$work/tree")
report "generated" "$b" "$(seconds "$scan" "$work/lib" "$work/tree" --fresh)" "$(ctags_seconds "$work/tree")"
if [ -n "$(ls -A "$work/real")" ]; then
  warm "$work/real"
  b=$(bytes_of "$work/real")
  c=$(ctags_seconds "$work/real")
  report "real, default rules" "$b" "$(seconds "$scan" "$work/lib" "$work/real" --fresh --no-record)" "$c"
  report "real, extended rules" "$b" "$(seconds "$scan" "$work/lib" "$work/real" --fresh --no-record --extended)" "$c"
else
  echo "no real trees (apt-get install -y libfltk1.3-dev wx3.2-headers)"
fi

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
