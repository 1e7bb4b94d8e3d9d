#!/bin/sh
# Builds and runs the demo host against the simulated agent service.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh

BUILD="${BUILD_DIR:-build/demo}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORIVEX_BUILD_TESTS=OFF -DORIVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target orivex_demo
exec "$BUILD/examples/demo/orivex_demo" "$@"
