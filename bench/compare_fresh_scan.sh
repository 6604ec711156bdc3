#!/bin/sh
# Fresh scans of one header tree, threaded and on one thread, side by side
# with reading every file once with cat, and with indexing the same tree
# with Universal Ctags and GNU GLOBAL where they are installed, with
# hyperfine.
#
#   bench/compare_fresh_scan.sh [BUILD_DIR] [MB | TREE] [RUNS] [OTHER_ZU]
#
# BUILD_DIR is a build with the zu command (default build-bench, configured
# and built here in Release when missing). The tree is generated with
# gen_headers.py (MB megabytes, default 100), or is the directory TREE,
# scanned where it lies; cat reads the files a directory scan reads (see
# bench/source_files.sh). Every file is in the page cache. Each command runs RUNS times (default 10) after a warm-up; the
# library is removed before each scan. OTHER_ZU, when given, is a second zu
# command (an older build, say) timed in the same run.
#
# ctags runs as `ctags -R --languages=C++` over the tree (C++ is what zu
# reads) and gtags from the tree's root into a directory of its own, both
# from scratch each time.
#
# Printed: mean and best times, each as a ratio against cat's mean; whether
# the libraries of --threads 1 and of the default thread count are the same
# bytes; and the time the final fsync of the library takes in one threaded
# scan (strace).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
mb=${2:-100}
runs=${3:-10}
other=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT

command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
if [ ! -x "$build/tools/zu/zu" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu >/dev/null
fi
zu=$build/tools/zu/zu

if [ -d "$mb" ]; then
  tree=$mb
else
  tree=$work/tree
  python3 "$here/bench/gen_headers.py" "$tree" --mb "$mb" >/dev/null
fi
"$here/bench/source_files.sh" "$tree" > "$work/files"
bytes=$(xargs -d '\n' cat < "$work/files" | wc -c)
printf "xargs -d '\\\\n' cat < '%s' > /dev/null\n" "$work/files" > "$work/cat.sh"

set -- -n cat "sh $work/cat.sh" \
  -n "zu scan" "$zu scan $work/lib.zul $tree" \
  -n "zu scan --threads 1" "$zu scan $work/lib.zul $tree --threads 1"
if [ -n "$other" ]; then
  set -- "$@" -n "other zu scan" "$other scan $work/lib.zul $tree" \
    -n "other zu scan --threads 1" "$other scan $work/lib.zul $tree --threads 1"
fi
if command -v ctags >/dev/null; then
  set -- "$@" -n "ctags -R" "ctags -R --languages=C++ -f $work/tags $tree"
fi
if command -v gtags >/dev/null; then
  printf "cd '%s' && exec gtags -q '%s'\n" "$tree" "$work/gtags" > "$work/gtags.sh"
  set -- "$@" -n "gtags" "sh $work/gtags.sh"
fi
printf "rm -rf '%s' '%s' '%s' '%s'\nmkdir '%s'\n" "$work/lib.zul" "$work/lib.zul.lock" "$work/tags" \
  "$work/gtags" "$work/gtags" > "$work/prepare.sh"
hyperfine -N -w 1 -r "$runs" --prepare "sh $work/prepare.sh" \
  --export-csv "$work/times.csv" "$@" >/dev/null 2>&1

printf '%.1f MB in %d files, %s\n' "$(echo "$bytes / 1000000" | bc -l)" "$(wc -l < "$work/files")" \
  "$(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
awk -F, 'NR == 1 { next }
  { name[NR] = $1; mean[NR] = $2; best[NR] = $7; if ($1 == "cat") cat = $2 }
  END {
    printf "  %-28s %8s %8s %8s %8s\n", "", "mean s", "x cat", "best s", "x cat"
    for (i = 2; i <= NR; i++)
      printf "  %-28s %8.3f %8.2f %8.3f %8.2f\n", name[i], mean[i], mean[i] / cat, best[i], best[i] / cat
  }' "$work/times.csv"

"$zu" scan "$work/one.zul" "$tree" --threads 1 >/dev/null
rm -f "$work/many.zul" "$work/many.zul.lock"
if command -v strace >/dev/null; then
  strace -f -T -e trace=fsync -o "$work/fsync.txt" "$zu" scan "$work/many.zul" "$tree" >/dev/null
  awk '/fsync\(/ { t = $NF; gsub(/[<>]/, "", t); s += t; n++ }
    END { printf "  fsync in one threaded scan:  %.3f s (%d calls)\n", s, n }' "$work/fsync.txt"
else
  "$zu" scan "$work/many.zul" "$tree" >/dev/null
fi
if cmp -s "$work/one.zul" "$work/many.zul"; then
  echo "  --threads 1 and default threads: same library"
else
  echo "  --threads 1 and default threads: libraries differ" >&2
  exit 1
fi
