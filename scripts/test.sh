#!/usr/bin/env bash
# Runs the whole test suite on a fresh Debian machine: installs what it needs, builds with
# warnings as errors, runs every test, then the bounded fuzz runs and the cross-builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKILN_WERROR=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

# The library, the simulated console and their tests again with Clang, warnings as errors.
clang_build=build/test-clang
CC=clang CXX=clang++ cmake -S . -B "$clang_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKILN_WERROR=ON \
  -DKILN_BUILD_BENCH=OFF -DKILN_BUILD_REFERENCE=OFF -DKILN_BUILD_TOOLS=OFF
cmake --build "$clang_build" -j"$jobs"
ctest --test-dir "$clang_build" --output-on-failure -j"$jobs"
for extra in scripts/fuzz.sh scripts/cross.sh; do
  if [ -x "$extra" ]; then
    echo "== $extra"
    if [ "$extra" = scripts/fuzz.sh ]; then "$extra" 30; else "$extra"; fi
  fi
done
echo "All tests passed."
