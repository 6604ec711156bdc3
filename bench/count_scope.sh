#!/bin/sh
# Instructions and time of one scope tracker Parse to the end of a file,
# strict and extended, on the generated 10,000-line source and on
# googletest's sources (Debian's googletest package) when installed.
#
#   bench/count_scope.sh [BUILD_DIR]
#
# Instructions are counted with callgrind, which gives the same figure
# however loaded the machine is: the count of 11 parses minus that of one,
# divided by 10, so that loading and the first parse (which allocates the
# records) are left out. Times are the in-process mean of 300 parses.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-count.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bench/zu_scope_parse" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu_scope_parse >/dev/null
fi
parse="$build/bench/zu_scope_parse"
command -v valgrind >/dev/null || "$here/scripts/deps.sh" valgrind

"$parse" --write "$work/generated.cpp"
files="$work/generated.cpp"
src=/usr/src/googletest
[ -d "$src" ] && files="$files $(find "$src" -name '*.cc' | sort)"

refs() {  # instructions of a run of zu_scope_parse
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$parse" "$@" 2>&1 |
    sed -n 's/.*refs: *//p' | tr -d ,
}

printf '%-32s %12s %12s %9s %9s\n' file strict extended "strict" "extended"
printf '%-32s %12s %12s %9s %9s\n' "" instructions instructions ms ms
total_s=0
total_e=0
for f in $files; do
  s=$(( ($(refs "$f" 11) - $(refs "$f" 1)) / 10 ))
  e=$(( ($(refs "$f" 11 --extended) - $(refs "$f" 1 --extended)) / 10 ))
  ts=$("$parse" "$f" 300 | sed -n 's/.*: \([0-9.]*\) ms each.*/\1/p')
  te=$("$parse" "$f" 300 --extended | sed -n 's/.*: \([0-9.]*\) ms each.*/\1/p')
  printf '%-32s %12d %12d %9s %9s\n' "$(basename "$f")" "$s" "$e" "$ts" "$te"
  total_s=$((total_s + s))
  total_e=$((total_e + e))
done
printf '%-32s %12d %12d\n' "all files" "$total_s" "$total_e"
