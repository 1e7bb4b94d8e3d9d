#!/bin/sh
# Builds the kit with warnings as errors and runs every test under CTest,
# then checks the kit's QML with qmllint (tools/qmllint-check.py) and the C++
# files against .clang-format (tools/check-format.sh).
#
# The build runs under AddressSanitizer and UndefinedBehaviorSanitizer
# (build/ci-asan): one build serves both the tests and the memory checks,
# which costs less than a plain build and a second, sanitized one. With
# ORIVEX_SANITIZE_RUN=0 the same steps run on a plain build (build/ci).
#
# The compiler cache (ccache, when installed) is keyed on paths relative to
# the checkout (see cmake/Ccache.cmake), so a fresh clone reuses what any
# earlier build on this machine compiled.
#
# With ORIVEX_PUBLIC_JSON_RUN=0 the public-API JSON path's extra build (see
# below) is skipped, with ORIVEX_QML_AOT_RUN=0 the run of the QML tests, the
# gallery and the demo on QML compiled ahead of time.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh

JOBS="${JOBS:-$(nproc)}"
SANITIZE="${ORIVEX_SANITIZE_RUN:-1}"

format_status=0
./tools/check-format.sh || format_status=$?

if [ "$SANITIZE" = "0" ]; then
    BUILD="${BUILD_DIR:-build/ci}"
    # Unoptimised and without debug info: the tests run in seconds, the
    # build is what takes the time.
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DORIVEX_WERROR=ON -DORIVEX_SANITIZE=OFF >/dev/null
else
    BUILD="${BUILD_DIR:-build/ci-asan}"
    # No debug information: sanitizer reports still name the functions
    # (from the symbol tables); build by hand with -g1 to get file and line.
    # The instrumented test programs are large: the build takes about 9 GB
    # of disk, against about 4 GB for the plain one.
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DORIVEX_WERROR=ON -DORIVEX_SANITIZE=ON -DORIVEX_BUILD_BENCH=ON -DORIVEX_BUILD_DEMO=ON >/dev/null
fi
cmake --build "$BUILD" --parallel "$JOBS"

# Leak detection stays off: Qt and the fonts keep process-lifetime caches
# that LeakSanitizer reports at exit.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS"

# The streamed JSON reader has a private fast path on the one Qt version it
# was checked against and a public-API path for every other Qt. The build
# above takes the fast path where it applies; this small plain build forces
# the public path and runs the engine and type-mapping tests (every prefix
# and cut equality test among them) on it: only those libraries and tests are
# built.
if [ "${ORIVEX_PUBLIC_JSON_RUN:-1}" != "0" ]; then
    PUBLIC="${PUBLIC_BUILD_DIR:-build/ci-public-json}"
    cmake -S . -B "$PUBLIC" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DORIVEX_WERROR=ON -DORIVEX_SANITIZE=OFF -DORIVEX_BUILD_BENCH=OFF -DORIVEX_BUILD_DEMO=OFF \
        -DORIVEX_QT_JSON_IN_PLACE=OFF >/dev/null
    public_tests=""
    for source in tests/engine/tst_*.cpp tests/typemapping/tst_*.cpp; do
        folder=$(basename "$(dirname "$source")")
        public_tests="$public_tests ${folder}_$(basename "$source" .cpp)"
    done
    # shellcheck disable=SC2086 # one target per word
    cmake --build "$PUBLIC" --parallel "$JOBS" --target $public_tests
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$PUBLIC" --output-on-failure --parallel "$JOBS" \
        -R '^(engine|typemapping)_tst_'
fi

# The README's demo build and every Release build compile the QML ahead of
# time (qmlcachegen); the debug builds above leave that out (ORIVEX_QML_AOT),
# and compiled bindings can fail where the interpreter lets the same QML pass.
# This plain build compiles the QML as those builds do and runs on it every Qt
# Quick Test suite (tests/<folder>/tst_*.qml, CTest <folder>_qml), the
# gallery's pictures of every view and the demo offscreen (and the media
# glyphs' suite in an X window, CTest media_qml_xcb); the gallery and the
# demo fail on any QML warning or error. Only those programs and what they
# link are built: on a 2-core machine the QML suites and the gallery add about
# three minutes to the demo's build and run.
if [ "${ORIVEX_QML_AOT_RUN:-1}" != "0" ]; then
    AOT="${QML_AOT_BUILD_DIR:-build/ci-qml-aot}"
    cmake -S . -B "$AOT" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DORIVEX_WERROR=ON -DORIVEX_SANITIZE=OFF -DORIVEX_BUILD_BENCH=OFF -DORIVEX_BUILD_DEMO=ON \
        -DORIVEX_QML_AOT=ON >/dev/null
    aot_targets="orivex_demo orivex_gallery"
    # One Qt Quick Test runner per test folder with QML tests. Every CTest
    # entry a folder registers on its runner is named <folder>_..._qml (the
    # folder's whole suite, or a part of it run as an entry of its own), or
    # <folder>_qml_<how> (the suite run another way, media_qml_xcb): all run
    # here.
    qml_folders=""
    for folder in tests/*/; do
        set -- "$folder"tst_*.qml
        if [ -f "$1" ]; then
            aot_targets="$aot_targets $(basename "$folder")_qml"
            qml_folders="$qml_folders${qml_folders:+|}$(basename "$folder")"
        fi
    done
    # shellcheck disable=SC2086 # one target per word
    cmake --build "$AOT" --parallel "$JOBS" --target $aot_targets
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$AOT" --output-on-failure --parallel "$JOBS" \
        -R "^($qml_folders)_([a-z0-9]+_)*qml(_[a-z0-9]+)?\$|^gallery_smoke\$|^demo_(smoke|employee_queue|offscreen_qml_clean|window_pictures)\$"
fi

lint_status=0
python3 tools/qmllint-check.py "$BUILD" || lint_status=$?

if [ "$lint_status" -ne 0 ]; then
    echo "run-tests: the tests ran, but qmllint reported warnings (see above)" >&2
    exit "$lint_status"
fi
if [ "$format_status" -ne 0 ]; then
    echo "run-tests: the tests ran, but the formatting check failed (see above)" >&2
    exit "$format_status"
fi
