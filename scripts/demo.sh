#!/usr/bin/env bash
# Builds the demo and runs it on the simulated console: the whole 1500-frame camera path and one
# frame more (the red marker frame), headless, writing a contact sheet and every 50th frame.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build=build/demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKILN_BUILD_TESTS=OFF -DKILN_BUILD_BENCH=OFF \
  -DKILN_BUILD_REFERENCE=OFF
cmake --build "$build" -j"$(nproc)" --target kiln-demo
out=out/demo
mkdir -p "$out/frames"
"$build/app/kiln-demo" --frames 1501 --png "$out/frames" --every 50 --sheet "$out/contact-sheet.png" "$@"
echo "Pictures: $out/contact-sheet.png and $out/frames/frame-NNNNN.png"
