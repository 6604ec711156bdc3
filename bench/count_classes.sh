#!/bin/sh
# Classes found in real header trees: the default recogniser, the extended
# one, and Universal Ctags (class and struct kinds), side by side.
#
#   bench/count_classes.sh [BUILD_DIR]
#
# Trees: /usr/include/FL (libfltk1.3-dev), /usr/include/wx-3.2
# (wx3.2-headers), /usr/include/bullet (libbullet-dev), tinyxml.h
# (libtinyxml-dev) and libstdc++'s headers. Missing trees are skipped.
# Counts are distinct class names, since a library keeps one record per
# name (ctags' names for unnamed types left out); "both" is how many of the extended recogniser's names ctags also
# reports. Headers are scanned with their paths and times recorded, as a
# walk does.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
work=$(mktemp -d "${TMPDIR:-/tmp}/zu-count.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bench/zu_scan_tree" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON -DZU_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target zu_scan_tree >/dev/null
fi
scan="$build/bench/zu_scan_tree"

mkdir -p "$work/tinyxml"
[ -f /usr/include/tinyxml.h ] && ln -s /usr/include/tinyxml.h "$work/tinyxml/tinyxml.h"
cxx=$(ls -d /usr/include/c++/* 2>/dev/null | sort -V | tail -1)

printf '%-14s %8s %8s %8s %8s %10s %10s\n' tree default extended ctags both "MB/s def" "MB/s ext"
for tree in /usr/include/FL /usr/include/wx-3.2 /usr/include/bullet "$work/tinyxml" "$cxx"; do
  [ -d "$tree" ] && [ -n "$(ls -A "$tree")" ] || continue
  strict=$("$scan" "$work/lib" "$tree" --fresh --names "$work/strict")
  ext=$("$scan" "$work/lib" "$tree" --fresh --extended --names "$work/ext")
  ctags -R -x --_xformat='%K %N' --c++-kinds=cs --languages=C++ --langmap=C++:+.h.H "$tree" \
    2>/dev/null | awk '($1 == "class" || $1 == "struct") && $2 !~ /^__anon/ { print $2 }' |
    sort -u >"$work/ctags"
  sort -u "$work/ext" >"$work/ext.sorted"
  both=$(comm -12 "$work/ext.sorted" "$work/ctags" | wc -l)
  speed() { echo "$1" | sed -n 's/.*MB\/s \([0-9.]*\).*/\1/p'; }
  printf '%-14s %8d %8d %8d %8d %10s %10s\n' "$(basename "$tree")" \
    "$(sort -u "$work/strict" | wc -l)" "$(wc -l <"$work/ext.sorted")" "$(wc -l <"$work/ctags")" \
    "$both" "$(speed "$strict")" "$(speed "$ext")"
done
