#!/bin/sh
# Member-level accuracy of the header scanner against libclang, for the
# extended and the plain rules, on the header trees that Debian installs.
#
#   bench/member_accuracy.sh [BUILD_DIR] [TREE...]
#
# BUILD_DIR holds tools/zu/zu (default build, built here when missing).
# TREE is fltk, wx, bullet, tinyxml (the default set), gtest, gmock, benchmark,
# nlohmann, llvm, llvmir, qt or poco; see
# bench/member_accuracy.py for what is compared.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift
if [ ! -x "$build/tools/zu/zu" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j6 --target zu >/dev/null
fi
echo "extended rules"
/usr/bin/python3 "$here/bench/member_accuracy.py" --zu "$build/tools/zu/zu" "$@"
echo "plain rules"
/usr/bin/python3 "$here/bench/member_accuracy.py" --zu "$build/tools/zu/zu" --strict "$@"
