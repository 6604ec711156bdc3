#!/usr/bin/env bash
# Side by side: the extended rules' scan of a header tree with two builds of
# zu_scan_tree (an earlier revision and this one), run in turn so that both
# see the same machine load. Prints the median seconds of each, the ratio,
# and the size of the library each wrote.
#
# Usage: bench/compare_extended_scan.sh BEFORE_SCAN_TREE AFTER_SCAN_TREE [TREE] [RUNS]
#   BEFORE_SCAN_TREE, AFTER_SCAN_TREE  zu_scan_tree binaries of the two revisions
#                (build each with -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON)
#   TREE         default /usr/lib/llvm-14/include/llvm (Debian's llvm-14-dev)
#   RUNS         default 11
set -euo pipefail
before=$1
after=$2
tree=${3:-/usr/lib/llvm-14/include/llvm}
runs=${4:-11}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # binary library
  "$1" "$2" "$tree" --fresh --extended | sed -n 's/.* seconds \([0-9.]*\) .*/\1/p'
}

: >"$work/before" ; : >"$work/after"
for ((i = 0; i < runs; i++)); do
  seconds "$before" "$work/before.zul" >>"$work/before"
  seconds "$after" "$work/after.zul" >>"$work/after"
done
median() { sort -n "$1" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
b=$(median "$work/before")
a=$(median "$work/after")
echo "tree:     $tree ($runs runs each, median)"
echo "before:   $b s   library $(stat -c %s "$work/before.zul") bytes"
echo "after:    $a s   library $(stat -c %s "$work/after.zul") bytes"
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio:    %.3f (after / before)\n", a / b }'
awk -v a="$(stat -c %s "$work/after.zul")" -v b="$(stat -c %s "$work/before.zul")" \
  'BEGIN { printf "size:     %.3f (after / before)\n", a / b }'
