#!/bin/bash
# Times one benchmark program at an earlier commit against the checkout as it
# stands (its working tree, uncommitted changes included) and prints one
# before/after table.
#
# Usage: bench/compare.sh <commit> <bench> [filter] [benchmark options...]
#
#   <commit>   what "before" is built from: any commit, tag or branch
#   <bench>    the program, e.g. bench_link_stepping (the "bench_" may be
#              left out); it must exist at both ends
#   [filter]   a --benchmark_filter regular expression (default: every row)
#   options    passed to both programs as they are, e.g.
#              --benchmark_min_time=0.2
#
# The earlier commit is checked out in a worktree of its own,
# build/bench-compare/base, and both ends are built there and in this checkout
# alike: a Release build configured the same way (build/bench-compare/release
# below each source tree), of the one program and what it links. The compiler
# cache is keyed on paths relative to each tree (cmake/Ccache.cmake), so the
# second build finds much of what the first compiled.
#
# The two programs then run by turns in rounds: before, after in one round and
# after, before in the next, so that a machine that gets busier or quieter
# during the run weighs on both alike. Each row's value is the median over the
# rounds of its time per iteration (the manual time where the program sets
# one); the ratio is after / before, below 1 where the checkout is faster.
#
# Environment:
#   ROUNDS  rounds to run (default 5)
#   JOBS    parallel compile jobs (default: the number of cores)
#   METRIC  the value to compare: real_time (default), cpu_time, or the name
#           of a counter the program reports (e.g. us/update)
#
# Every run's JSON and output stay in build/bench-compare/runs. The worktree
# and its build stay for the next comparison; remove them with
#   git worktree remove --force build/bench-compare/base
set -euo pipefail

die() {
    echo "compare.sh: $*" >&2
    exit 2
}

[ $# -ge 2 ] || die "usage: bench/compare.sh <commit> <bench> [filter] [benchmark options...]"

cd "$(dirname "$0")/.."
ROOT=$(pwd)
commit=$(git rev-parse --verify --quiet "$1^{commit}") || die "no commit '$1'"
bench=$2
case "$bench" in bench_*) ;; *) bench="bench_$bench" ;; esac
filter=${3:-.}
shift $(($# < 3 ? $# : 3))
ROUNDS=${ROUNDS:-5}
JOBS=${JOBS:-$(nproc)}
METRIC=${METRIC:-real_time}
case "$ROUNDS" in '' | *[!0-9]* | 0) die "ROUNDS must be a whole number above 0" ;; esac

[ -f "bench/$bench.cpp" ] || die "this checkout has no bench/$bench.cpp"
git cat-file -e "$commit:bench/$bench.cpp" 2>/dev/null || die "commit $1 has no bench/$bench.cpp"

WORK=build/bench-compare
BASE=$WORK/base
BUILD=build/bench-compare/release
RUNS=$WORK/runs
mkdir -p "$WORK"
exec 9>"$WORK/lock"
flock -n 9 || die "another comparison is running in this checkout"

# The earlier commit's tree: a detached worktree that only this script uses,
# moved to the commit asked for.
if [ -e "$BASE/.git" ]; then
    git -C "$BASE" checkout --quiet --force --detach "$commit"
else
    git worktree add --quiet --force --detach "$BASE" "$commit"
fi

# Configures and builds the program in the source tree $1.
build() {
    local src=$1 log=$1/$BUILD.log
    mkdir -p "$src/$BUILD"
    if ! cmake -S "$src" -B "$src/$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DORIVEX_BUILD_TESTS=OFF -DORIVEX_BUILD_BENCH=ON -DORIVEX_BUILD_DEMO=OFF \
        -DORIVEX_SANITIZE=OFF -DORIVEX_WERROR=OFF >"$log" 2>&1 ||
        ! cmake --build "$src/$BUILD" --parallel "$JOBS" --target "$bench" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        die "the build in $src failed (whole log: $log)"
    fi
}

short=$(git rev-parse --short "$commit")
echo "compare.sh: building $bench at $short (before) and in this checkout (after)" >&2
build "$ROOT/$BASE"
build "$ROOT"
before_bin=$ROOT/$BASE/$BUILD/bench/$bench
after_bin=$ROOT/$BUILD/bench/$bench

rm -rf "$RUNS"
mkdir -p "$RUNS"

# Runs one end once: $1 before or after, $2 the round, the rest the options
# given to the script.
run() {
    local side=$1 round=$2 bin
    shift 2
    [ "$side" = before ] && bin=$before_bin || bin=$after_bin
    local out=$RUNS/$side-$round
    if ! "$bin" --benchmark_filter="$filter" --benchmark_out="$out.json" --benchmark_out_format=json \
        "$@" >"$out.log" 2>&1; then
        tail -n 20 "$out.log" >&2
        die "$side ($bin) failed in round $round (whole output: $out.log)"
    fi
}

for round in $(seq 1 "$ROUNDS"); do
    if [ $((round % 2)) = 1 ]; then order="before after"; else order="after before"; fi
    echo "compare.sh: round $round of $ROUNDS ($order)" >&2
    for side in $order; do
        run "$side" "$round" "$@"
    done
done

python3 - "$RUNS" "$ROUNDS" "$METRIC" "$short" <<'EOF'
import json
import statistics
import sys

runs, rounds, metric, commit = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
TIMES = ("real_time", "cpu_time")
SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def read(side):
    """Each row's values over the rounds (times in seconds) and its unit, in the
    program's order."""
    rows = {}
    for round in range(1, rounds + 1):
        with open(f"{runs}/{side}-{round}.json", encoding="utf-8") as f:
            report = json.load(f)
        for b in report.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            row = rows.setdefault(b["name"], {"values": [], "unit": "", "error": None})
            if b.get("error_occurred"):
                row["error"] = b.get("error_message") or "error"
                continue
            if metric in TIMES:
                row["unit"] = b.get("time_unit", "ns")
                row["values"].append(float(b[metric]) * SECONDS[row["unit"]])
            elif metric in b:
                row["values"].append(float(b[metric]))
    return rows


def cell(row):
    if row is None:
        return "-"
    if not row["values"]:
        return "error" if row["error"] else "-"
    value = statistics.median(row["values"])
    if row["unit"]:
        value /= SECONDS[row["unit"]]
    text = f"{value:#.3g}".rstrip(".") if abs(value) < 1000 else f"{value:.0f}"
    return f"{text} {row['unit']}".rstrip()


before, after = read("before"), read("after")
names = list(after) + [name for name in before if name not in after]
table = [("benchmark", f"before ({commit})", "after", "ratio")]
errors = []
for name in names:
    b, a = before.get(name), after.get(name)
    ratio = "-"
    if b and a and b["values"] and a["values"]:
        old, new = statistics.median(b["values"]), statistics.median(a["values"])
        ratio = f"{new / old:.2f}" if old else "-"
    table.append((name, cell(b), cell(a), ratio))
    for side, row in (("before", b), ("after", a)):
        if row and row["error"]:
            errors.append(f"{name} ({side}): {row['error']}")

widths = [max(len(r[i]) for r in table) for i in range(4)]
what = f"{metric} per iteration" if metric in TIMES else f"counter {metric}"
print(f"{what}, median of {rounds} rounds; ratio = after / before")
print()
for i, r in enumerate(table):
    print("| " + " | ".join(c.ljust(w) if j == 0 else c.rjust(w) for j, (c, w) in enumerate(zip(r, widths))) + " |")
    if i == 0:
        print("|" + "|".join("-" * (w + 1) + (":" if j else "-") for j, w in enumerate(widths)) + "|")
for e in errors:
    print(f"skipped: {e}", file=sys.stderr)
EOF
