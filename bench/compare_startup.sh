#!/bin/sh
# Whole-process lookups on a real header tree: `zu find LIB NAME` and
# `zu show LIB NAME` side by side with `readtags -t TAGS NAME`, where the
# library is `zu scan` of the tree and the tags file is ctags over it.
#
#   bench/compare_startup.sh BUILD_DIR [TREE] [RUNS]
#
# BUILD_DIR holds tools/zu/zu; TREE defaults to the wxWidgets headers
# (/usr/include/wx-3.2), RUNS (default 300) is the number of timed runs of
# each command for each name. Five class names spread over the library are
# looked up. hyperfine runs every command without a shell, after warm-up
# runs; the script prints, for each tool, the mean over the names of the
# median wall time and of the mean processor time (user and system, which
# stays fair when other work shares the machine), the ratios against
# readtags, and what the dynamic linker does for each program (libraries
# loaded, relocations processed). When valgrind is there, it also prints
# the instructions each command executes (callgrind, the dynamic linker's
# work included), which other work on the machine does not change. TREE
# may be a tree written by bench/gen_headers.py.
set -eu
build=${1:?usage: compare_startup.sh BUILD_DIR [TREE] [RUNS]}
tree=${2:-/usr/include/wx-3.2}
runs=${3:-300}
zu=$build/tools/zu/zu
work=$(mktemp -d "${TMPDIR:-/tmp}/zustartXXXXXX")
trap 'rm -rf "$work"' EXIT

"$zu" scan "$work/tree.zulib" "$tree" > /dev/null
ctags -R -f "$work/tree.tags" --languages=C++ --kinds-C++=+p "$tree"

# Names spread over the library's class list, each one a class both tools
# know: the plain name (tags name classes without their namespaces, and zu
# finds a class by either), none of a template's specialisations.
"$zu" classes "$work/tree.zulib" > "$work/classes"
awk -F '\t' 'FNR == NR { if ($1 !~ /^!_TAG_/) tagged[$1] = 1; next }
  NF == 2 && $1 !~ /[<>,]/ { sub(/.*::/, "", $1); if (($1 in tagged) && !seen[$1]++) print $1 }' \
  "$work/tree.tags" FS=' ' "$work/classes" > "$work/names"
count=$(wc -l < "$work/names")
names=$(awk -v n="$count" 'NR % int(n / 5 + 1) == 1 { printf "%s%s", sep, $1; sep = "," }' "$work/names")
cat "$work/tree.zulib" "$work/tree.tags" > /dev/null

hyperfine -N --warmup 20 --runs "$runs" --style none --export-json "$work/times.json" \
  -L name "$names" \
  "$zu find $work/tree.zulib {name}" \
  "$zu show $work/tree.zulib {name}" \
  "readtags -t $work/tree.tags {name}" > /dev/null

python3 - "$work/times.json" <<'EOF'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
wall, cpu = {}, {}
for r in results:
    words = r["command"].split()
    tool = "readtags" if words[0] == "readtags" else "zu " + words[1]
    wall.setdefault(tool, []).append(r["median"] * 1e6)
    cpu.setdefault(tool, []).append((r["user"] + r["system"]) * 1e6)
wall = {tool: statistics.mean(v) for tool, v in wall.items()}
cpu = {tool: statistics.mean(v) for tool, v in cpu.items()}
for tool in ("zu find", "zu show", "readtags"):
    print("%-9s wall median %6.0f us (ratio %.2f), processor %6.0f us (ratio %.2f)"
          % (tool, wall[tool], wall[tool] / wall["readtags"], cpu[tool], cpu[tool] / cpu["readtags"]))
EOF

echo "names: $names"
if command -v valgrind > /dev/null; then
  # The mean over the names of the instructions of one process.
  instructions() {
    total=0
    for name in $(echo "$names" | tr , ' '); do
      n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" "$name" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }')
      total=$((total + n))
    done
    echo $((total / $(echo "$names" | tr , '\n' | wc -l)))
  }
  find_ir=$(instructions "$zu" find "$work/tree.zulib")
  show_ir=$(instructions "$zu" show "$work/tree.zulib")
  tags_ir=$(instructions readtags -t "$work/tree.tags")
  ratio() { awk -v a="$1" -v b="$tags_ir" 'BEGIN { printf "%.2f", a / b }'; }
  printf '%-9s instructions %8d (ratio %s)\n' "zu find" "$find_ir" "$(ratio "$find_ir")" \
    "zu show" "$show_ir" "$(ratio "$show_ir")" readtags "$tags_ir" "$(ratio "$tags_ir")"
fi

first=$(echo "$names" | cut -d, -f1)
linker() {
  if ! ldd "$(command -v "$1")" > /dev/null 2>&1; then
    echo "$1: statically linked, no dynamic linker runs"
    return
  fi
  libs=$(ldd "$(command -v "$1")" | wc -l)
  relocs=$(LD_DEBUG=statistics "$@" 2>&1 >/dev/null | awk '/number of relocations:/ { print $NF; exit }')
  echo "$1: $libs objects loaded (with vdso and loader), $relocs relocations"
}
linker "$zu" find "$work/tree.zulib" "$first"
linker readtags -t "$work/tree.tags" "$first"
