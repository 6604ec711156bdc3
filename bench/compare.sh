#!/usr/bin/env bash
# Side by side, as whole processes: scanning a header tree with `zu scan`
# and with `ctags -R`, and looking one class up with `zu find` and with
# `readtags`. Prints the median of several runs of each and the ratios.
#
# Usage: bench/compare.sh [HEADER_TREE] [CLASS] [RUNS]
#   HEADER_TREE  default /usr/include/FL (Debian's libfltk1.3-dev, installed
#                when missing)
#   CLASS        default Fl_Widget
#   RUNS         default 7
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-/usr/include/FL}
class=${2:-Fl_Widget}
runs=${3:-7}

extra=(universal-ctags)
[ "$tree" = /usr/include/FL ] && extra+=(libfltk1.3-dev)
scripts/deps.sh "${extra[@]}"

out=${ZU_BUILD_ROOT:-build}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cmake -S . -B "$out/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/release" -j"$(nproc)" --target zu >/dev/null
zu="$out/release/tools/zu/zu"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall time in milliseconds of running "$@" $runs times, output
# discarded; the setup function named first runs before each run.
median_ms() {
  local setup=$1; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    $setup
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'
}

fresh_zu() { rm -f "$work/lib.zul"; }
fresh_tags() { rm -f "$work/tags"; }
nothing() { :; }

headers() { find -L "$tree" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.H' \) "$@"; }
bytes=$(headers -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
files=$(headers | wc -l)
ctags_args=(-R --languages=C++ --langmap=C++:+.h --c++-kinds=+p --fields=+iaS --extras=+q)

zu_scan=$(median_ms fresh_zu "$zu" scan "$work/lib.zul" "$tree")
ctags_scan=$(median_ms fresh_tags ctags "${ctags_args[@]}" -f "$work/tags" "$tree")
# A second scan of the unchanged tree.
"$zu" scan "$work/lib.zul" "$tree" >/dev/null 2>&1 || true
zu_rescan=$(median_ms nothing "$zu" scan "$work/lib.zul" "$tree")
ctags "${ctags_args[@]}" -f "$work/tags" "$tree"

zu_find=$(median_ms nothing "$zu" find "$work/lib.zul" "$class")
readtags_find=$(median_ms nothing readtags -t "$work/tags" -e "$class")

found_zu=$("$zu" find "$work/lib.zul" "$class" >/dev/null 2>&1 && echo yes || echo no)
found_tags=$(readtags -t "$work/tags" "$class" | grep -q . && echo yes || echo no)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }'; }
mbps() { awk -v bytes="$bytes" -v ms="$1" 'BEGIN { if (ms > 0) printf "%.1f", bytes / 1e6 / (ms / 1000); else print "-" }'; }

echo "tree: $tree ($files headers, $bytes bytes), $runs runs each, medians"
printf '%-28s %10s %10s %10s\n' "" "zu (ms)" "ctags (ms)" "ctags/zu"
printf '%-28s %10s %10s %10s\n' "scan into a new file" "$zu_scan" "$ctags_scan" "$(ratio "$zu_scan" "$ctags_scan")"
printf '%-28s %10s %10s %10s\n' "scan again, unchanged" "$zu_rescan" "$ctags_scan" "$(ratio "$zu_rescan" "$ctags_scan")"
printf '%-28s %10s %10s %10s\n' "find $class (readtags)" "$zu_find" "$readtags_find" "$(ratio "$zu_find" "$readtags_find")"
echo "scan throughput: zu $(mbps "$zu_scan") MB/s, ctags $(mbps "$ctags_scan") MB/s"
echo "class found: zu $found_zu, readtags $found_tags"
