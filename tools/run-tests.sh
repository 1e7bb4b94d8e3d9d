#!/bin/sh
# Builds the kit with warnings as errors and runs every test under CTest,
# then checks the C++ files against .clang-format (tools/check-format.sh).
# With ORIVEX_SANITIZE_RUN=1 it also runs every test once more under
# ASan/UBSan, in a build of its own (build/ci-asan); with
# ORIVEX_SANITIZE_RUN=media only the media and voice tests and the network
# test, with the libraries they link (about a third of that build).
#
# The compiler cache (ccache, when installed) is keyed on paths relative to
# the checkout (see cmake/Ccache.cmake), so a fresh clone reuses what any
# earlier build on this machine compiled.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh

JOBS="${JOBS:-$(nproc)}"
BUILD="${BUILD_DIR:-build/ci}"

format_status=0
./tools/check-format.sh || format_status=$?

# Unoptimised and without debug info: the tests run in seconds, the build is
# what takes the time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
    -DORIVEX_WERROR=ON >/dev/null
cmake --build "$BUILD" --parallel "$JOBS"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS"

SANITIZE="${ORIVEX_SANITIZE_RUN:-0}"
if [ "$SANITIZE" != "0" ]; then
    SAN="${BUILD}-asan"
    # Line tables only: reports name file and line at a fraction of the
    # build time of full debug information.
    cmake -S . -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
        -DORIVEX_WERROR=ON -DORIVEX_SANITIZE=ON -DORIVEX_BUILD_BENCH=OFF -DORIVEX_BUILD_DEMO=OFF >/dev/null
    selection=""
    if [ "$SANITIZE" = "media" ]; then
        selection='^(media|voice)_tst_|^platform_tst_network$'
        targets=$(ctest --test-dir "$SAN" -N -R "$selection" | sed -n 's/.*Test *#[0-9]*: *//p')
        # shellcheck disable=SC2086 # one target per word
        cmake --build "$SAN" --parallel "$JOBS" --target $targets
    else
        cmake --build "$SAN" --parallel "$JOBS"
    fi
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
        ctest --test-dir "$SAN" --output-on-failure --parallel "$JOBS" ${selection:+-R "$selection"}
fi

if [ "$format_status" -ne 0 ]; then
    echo "run-tests: the tests ran, but the formatting check failed (see above)" >&2
    exit "$format_status"
fi
