#!/usr/bin/env bash
# zu lsp side by side with clangd-14 on googletest's gtest.cc (with its
# headers) and on a wxWidgets source, at its own length and grown to
# 10,000 lines: time from the start to the first completion answer,
# completion latency (p50, p95) over 200 requests, resident memory.
#
#   bench/lsp/compare_lsp.sh BUILD_DIR [REQUESTS]
#
# zu runs on a tree it has scanned before (a first session scans it into a
# cache folder of its own); clangd reads the same files with a
# compile_flags.txt naming the include directories.
set -euo pipefail
build=${1:?usage: compare_lsp.sh BUILD_DIR [REQUESTS]}
requests=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
zu=$(cd "$build" && pwd)/tools/zu/zu
clangd=$(command -v clangd-14 || command -v clangd || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# googletest: the sources and headers as Debian ships them.
gtest=/usr/src/googletest/googletest
mkdir -p "$work/gtest"
cp -r "$gtest/include" "$gtest/src" "$work/gtest/"
printf -- '-std=c++17\n-I%s/gtest/include\n-I%s/gtest\n' "$work" "$work" > "$work/gtest/compile_flags.txt"

# wxWidgets: a source of ours against the system's wx headers.
mkdir -p "$work/wx"
cp "$here/wx_editor.cpp" "$work/wx/"
python3 "$here/make_long_source.py" "$here/wx_editor.cpp" "$work/wx/wx_long.cpp" 10000
printf '{ "system": ["/usr/include/wx-3.2"] }\n' > "$work/wx/zu.json"
{ echo "-std=c++17"; wx-config --cxxflags 2>/dev/null | tr ' ' '\n' | grep -v '^$' \
    || printf -- '-I/usr/lib/x86_64-linux-gnu/wx/include/gtk3-unicode-3.2\n-I/usr/include/wx-3.2\n-D__WXGTK__\n'; } \
  > "$work/wx/compile_flags.txt"

run() {  # server root file
  python3 "$here/lsp_bench.py" --server "$1" --root "$2" --file "$3" --requests "$requests" \
    --zu "$zu" --clangd "${clangd:-clangd-14}" --cache "$work/cache" --warm
}

for case in "gtest src/gtest.cc" "wx wx_editor.cpp" "wx wx_long.cpp"; do
  set -- $case
  run zu "$work/$1" "$work/$1/$2"
  if [ -n "$clangd" ]; then
    run clangd "$work/$1" "$work/$1/$2"
  fi
done
