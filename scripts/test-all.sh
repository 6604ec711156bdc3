#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, a consumer project
# built against the installed package, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
out=${ZU_BUILD_ROOT:-build}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

step() { printf '\n== %s\n' "$*"; }

step "release build and tests"
cmake -S . -B "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZU_WERROR=ON -DZU_BUILD_BENCH=ON >/dev/null
cmake --build "$out/release" -j"$jobs"
ctest --test-dir "$out/release" --output-on-failure --no-tests=error -j"$jobs"

step "sanitizer build and tests"
cmake -S . -B "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DZU_SANITIZE=ON -DZU_WERROR=ON >/dev/null
cmake --build "$out/asan" -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$out/asan" --output-on-failure --no-tests=error -j"$jobs"

step "installed package used by a consumer project"
rm -rf "$out/stage" "$out/consumer"
cmake --install "$out/release" --prefix "$out/stage" >/dev/null
cmake -S cmake/consumer -B "$out/consumer" -DCMAKE_PREFIX_PATH="$out/stage" >/dev/null
cmake --build "$out/consumer" -j"$jobs"
"$out/consumer/zulib_consumer"
"$out/consumer/zulib_widgets_consumer"
# The class database needs none of the drawing and display libraries.
if readelf -d "$out/consumer/zulib_consumer" "$out/stage/bin/zu" | grep -E 'NEEDED.*(be_interface|freetype|png|X11)'; then
  echo "the class database or zu loads the interface kit" >&2
  exit 1
fi
# The same program built with the flags pkg-config gives.
pc_flags=$(PKG_CONFIG_PATH="$out/stage/lib/pkgconfig" pkg-config --cflags --libs zulib)
c++ -std=c++17 cmake/consumer/main.cpp $pc_flags -o "$out/consumer/zulib_consumer_pc"
LD_LIBRARY_PATH="$out/stage/lib" "$out/consumer/zulib_consumer_pc"

if [ -f fuzz/CMakeLists.txt ]; then
  step "fuzz targets, briefly, on their seed corpora"
  cmake -S . -B "$out/fuzz" -DCMAKE_BUILD_TYPE=Debug -DZU_BUILD_FUZZ=ON -DZU_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$out/fuzz" -j"$jobs"
  "$out/fuzz/fuzz/run-fuzzers.sh" "${ZU_FUZZ_SECONDS:-30}"
fi

step "all tests passed"
