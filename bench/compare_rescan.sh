#!/bin/sh
# Scans and re-scans of one header tree with zu, side by side with GNU
# GLOBAL and with reading every file once with cat.
#
#   bench/compare_rescan.sh [BUILD_DIR] [MB | TREE] [RUNS]
#
# BUILD_DIR is a build with the zu command (default build-bench, configured
# and built here in Release when missing). The tree is generated with
# gen_headers.py (MB megabytes, default 100), or is a copy of the directory
# TREE (links kept as links), so that gtags and touch leave the original
# alone. cat reads the files a directory scan reads: those with a C or C++
# source ending (bench/source_files.sh). Each command runs RUNS times
# (default 5) after a warm-up, all files in the page cache; the best time
# counts. Printed, as ratios against the peer measured in the same run:
#
#   fresh scan             zu scan NEW TREE            against cat of every file
#   fresh scan, 1 thread   the same with --threads 1
#   unchanged re-scan      zu scan LIB TREE            against global -u
#   touched re-scan        every file touched, no content changed
#   one header changed     zu scan LIB TREE            against cp LIB (the copy it makes)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
mb=${2:-100}
runs=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-rescan.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/tools/zu/zu" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu >/dev/null
fi
zu=$build/tools/zu/zu
command -v gtags >/dev/null || { echo "GNU GLOBAL (gtags, global) is needed" >&2; exit 1; }

if [ -d "$mb" ]; then
  cp -a "$mb/." "$work/tree"
else
  python3 "$here/bench/gen_headers.py" "$work/tree" --mb "$mb" >/dev/null
fi
"$here/bench/source_files.sh" "$work/tree" > "$work/files"
one=$(head -n 1 "$work/files")

best() {  # best wall-clock seconds of RUNS runs of a command, after one warm-up
  b=
  i=0
  "$@" >/dev/null 2>&1 || true
  while [ "$i" -lt "$runs" ]; do
    [ -n "${prepare:-}" ] && sh -c "$prepare"
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}

bytes=$(xargs -d '\n' cat < "$work/files" | wc -c)
files=$(wc -l < "$work/files")
cat_t=$(best sh -c "xargs -d '\n' cat < '$work/files' > /dev/null")

prepare="rm -f '$work/fresh.zul' '$work/fresh.zul.lock'"
fresh=$(best "$zu" scan "$work/fresh.zul" "$work/tree")
fresh1=$(best "$zu" scan "$work/fresh.zul" "$work/tree" --threads 1)
prepare=

"$zu" scan "$work/lib.zul" "$work/tree" >/dev/null
(cd "$work/tree" && gtags)
unchanged=$(best "$zu" scan "$work/lib.zul" "$work/tree")
global_u=$(best sh -c "cd '$work/tree' && global -u")

cp "$work/lib.zul" "$work/base.zul"
prepare="cp '$work/base.zul' '$work/lib.zul'; xargs -d '\n' touch < '$work/files'"
touched=$(best "$zu" scan "$work/lib.zul" "$work/tree")
prepare="cp '$work/base.zul' '$work/lib.zul'; echo '// changed' >> '$one'"
changed=$(best "$zu" scan "$work/lib.zul" "$work/tree")
prepare=
copy=$(best cp "$work/base.zul" "$work/copy.zul")
libsize=$(wc -c < "$work/base.zul")

awk -v b="$bytes" -v n="$files" -v l="$libsize" -v cat="$cat_t" -v f="$fresh" -v f1="$fresh1" \
    -v u="$unchanged" -v g="$global_u" -v t="$touched" -v c="$changed" -v cp="$copy" 'BEGIN {
  printf "%.1f MB in %d files; library %.1f MB\n", b / 1e6, n, l / 1e6
  printf "  cat of every file        %7.3f s\n", cat
  printf "  fresh scan               %7.3f s  %5.2f x cat\n", f, f / cat
  printf "  fresh scan, 1 thread     %7.3f s  %5.2f x cat\n", f1, f1 / cat
  printf "  global -u, unchanged     %7.3f s\n", g
  printf "  unchanged re-scan        %7.3f s  %5.2f x global -u\n", u, u / g
  printf "  every file touched       %7.3f s  %5.2f x global -u\n", t, t / g
  printf "  cp of the library        %7.3f s\n", cp
  printf "  one header changed       %7.3f s  %5.2f x cp of the library\n", c, c / cp
}'
