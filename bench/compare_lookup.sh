#!/bin/sh
# Whole-process lookups of a class by name in 100,000 classes: zu_lookup over
# a library file against readtags over a ctags tags file of the same header.
#
#   bench/compare_lookup.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build with -DZU_BUILD_BENCH=ON. Prints the mean wall time
# and the peak resident memory of one process for each tool, and the ratios.
set -eu
build=${1:?usage: compare_lookup.sh BUILD_DIR [RUNS]}
runs=${2:-300}
lookup=$build/bench/zu_lookup
work=$(mktemp -d "${TMPDIR:-/tmp}/zulookupXXXXXX")
trap 'rm -rf "$work"' EXIT

"$lookup" make "$work" 100000
ctags -f "$work/tags" --languages=C++ --kinds-C++=+p "$work/classes.h"

# The same pseudo-random names for both tools.
awk -v n="$runs" 'BEGIN { srand(7); for (i = 0; i < n; i++) printf "Class%06d\n", int(rand() * 100000) }' \
  > "$work/names"

run() {
  start=$(date +%s%N)
  while read -r name; do
    "$@" "$name" > /dev/null
  done < "$work/names"
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}

# Warm the page cache for both files.
cat "$work/classes.zulib" "$work/tags" > /dev/null

zu_us=$(run "$lookup" "$work/classes.zulib")
rt_us=$(run readtags -t "$work/tags")
zu_kb=$(/usr/bin/time -f %M "$lookup" "$work/classes.zulib" Class050000 2>&1 >/dev/null | tail -1)
rt_kb=$(/usr/bin/time -f %M readtags -t "$work/tags" Class050000 2>&1 >/dev/null | tail -1)

echo "library file: $(stat -c %s "$work/classes.zulib") bytes; tags file: $(stat -c %s "$work/tags") bytes"
echo "zu_lookup: ${zu_us} us per process, peak resident ${zu_kb} kB"
echo "readtags:  ${rt_us} us per process, peak resident ${rt_kb} kB"
awk -v a="$zu_us" -v b="$rt_us" -v c="$zu_kb" -v d="$rt_kb" \
  'BEGIN { printf "ratio zu/readtags: time %.2f, resident %.2f\n", a / b, c / d }'
