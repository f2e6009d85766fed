#!/usr/bin/env bash
# Builds two commits, each in a temporary worktree, and measures both side by side, in
# interleaved rounds on the same machine: the match frame bench (a whole frame and a typical one;
# each device made once and warmed up by untimed frames before any is timed, REPS timed runs a
# round), the title (first frame, idle CPU, resident memory, bench/program_level.sh) and a match
# waiting for the human's discard (idle CPU, resident memory, and the game's own times of the
# whole and typical match frames it drew on the way, bench/match_idle.sh). Prints each round's
# figures, then each figure's median with its spread (min-max) and NEW / OLD of the medians. The
# match frame bench presents every frame whole (the off-screen driver has no partial present), the
# game only the changed part of a typical frame.
# The measuring scripts are this checkout's, so a commit older than them is measured the same way;
# the match frame bench is NEW's in both trees (see below), and runs with each tree's own process
# settings, as its game does; a figure a build cannot give is shown as "-".
#   bench/compare.sh OLD NEW      (commits, branches or tags)
# Environment: ROUNDS (3), REPS (5), SECONDS_IDLE (10), JOBS (8 build jobs), KEEP=1 keeps the
# worktrees. Builds go through ccache where it is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: bench/compare.sh OLD NEW" >&2; exit 2; }
rounds=${ROUNDS:-3}
reps=${REPS:-5}
seconds=${SECONDS_IDLE:-10}
jobs=${JOBS:-8}

work=$(mktemp -d /tmp/zorv-compare-XXXXXX)
names=(old new)
commits=()
cleanup() {
  if [ "${KEEP:-0}" != 1 ]; then
    for n in "${names[@]}"; do
      [ -d "$work/$n" ] && git -C "$root" worktree remove --force "$work/$n" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
  fi
}
trap cleanup EXIT

for ref in "$1" "$2"; do
  commits+=("$(git -C "$root" rev-parse --verify "$ref^{commit}")")
done

for i in 0 1; do
  git -C "$root" worktree add --detach "$work/${names[$i]}" "${commits[$i]}" >/dev/null 2>&1
done

# The match frame bench and the test scene it draws are NEW's in both trees, so that OLD runs the
# same cases (the typical frame included); the bench reads the device's draw counters only where
# the device has them. Bench and test files only: OLD's product code stays as it was. Where OLD
# cannot build them, it keeps its own and a case it lacks shows as "-".
shared_bench=(bench/match/match_frame_bench.cpp bench/offscreen_renderer.h tests/match/match_screen_scene.h
  bench/CMakeLists.txt bench/bench_main.cpp bench/bench_main.h)
for f in "${shared_bench[@]}"; do
  [ -f "$work/new/$f" ] && mkdir -p "$(dirname "$work/old/$f")" && cp "$work/new/$f" "$work/old/$f"
done
# A tree older than the one function of process settings made them where its game did: the heap
# at start-up, the rasteriser's threads when its window opened. Its bench makes the same ones.
old_heap=0 old_threads=0
grep -qs 'SetUpHeap()' "$work/old/src/app/win_main.cpp" && old_heap=1
grep -qs 'LP_NUM_THREADS' "$work/old/src/platform/window.cpp" && old_threads=1
if [ -f "$work/new/bench/bench_main.cpp" ] && [ ! -f "$work/old/src/platform/process_setup.h" ]; then
  mkdir -p "$work/old/bench/platform"
  {
    echo '#pragma once'
    echo '#include <cstdlib>'
    (( old_heap )) && echo '#include "platform/heap.h"'
    echo 'namespace platform {'
    echo 'inline void SetUpProcess() {'
    (( old_heap )) && echo '    SetUpHeap();'
    (( old_threads )) && echo '    setenv("LP_NUM_THREADS", "2", 0);'
    echo '}'
    echo '}  // namespace platform'
  } >"$work/old/bench/platform/process_setup.h"
fi
# The environment OLD's match frame bench runs in: none while it is built from NEW's files; where
# OLD builds only its own bench, the same settings given the C library and the driver from outside.
old_bench_env=()
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Both trees built with the tests' hooks on (the program then writes the trace that times its
# first frame), only the three programs the measurements run.
for i in 0 1; do
  n=${names[$i]}
  echo "building $n ${commits[$i]:0:10} ..." >&2
  # Paths inside the tree are the same in every worktree, so ccache finds what it built before.
  export CCACHE_BASEDIR="$work/$n"
  cmake -S "$work/$n" -B "$work/$n/build" -DCMAKE_BUILD_TYPE=Release -DZORV_BUILD_TESTS=ON -DZORV_BUILD_BENCH=ON \
    "${launcher[@]}" >"$work/$n.configure.log" 2>&1 || { cat "$work/$n.configure.log" >&2; exit 1; }
  if ! cmake --build "$work/$n/build" -j "$jobs" --target zorv standin-assets match_frame_bench \
    >"$work/$n.build.log" 2>&1; then
    if [ "$n" = old ] && [ -n "$(git -C "$work/old" status --porcelain)" ]; then
      echo "old does not build NEW's match frame bench; building its own, run with its game's settings" >&2
      (( old_heap )) && old_bench_env+=(MALLOC_MMAP_THRESHOLD_=32768)
      (( old_threads )) && old_bench_env+=(LP_NUM_THREADS="${LP_NUM_THREADS:-2}")
      git -C "$work/old" checkout -- .
      git -C "$work/old" clean -fdq -- bench tests
      cmake -S "$work/$n" -B "$work/$n/build" >>"$work/$n.configure.log" 2>&1
      cmake --build "$work/$n/build" -j "$jobs" --target zorv standin-assets match_frame_bench \
        >"$work/$n.build.log" 2>&1 || { tail -40 "$work/$n.build.log" >&2; exit 1; }
    else
      tail -40 "$work/$n.build.log" >&2; exit 1
    fi
  fi
done

# One round of one build: "figure value" lines in $work/<name>.<round>.
measure() {
  local n=$1 r=$2 b="$work/$1/build" out="$work/$1.$2"
  : >"$out"
  # The process settings are the bench program's own, as the game's are; only the drivers are
  # chosen here. Each timed run is a figure. A bench that fails gives no figure that round.
  local bench_env=() status=0
  [ "$n" = old ] && bench_env=("${old_bench_env[@]}")
  env "${bench_env[@]}" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$b/bench/match/match_frame_bench" \
    --benchmark_filter='BM_(Typical)?MatchFrameGl$' --benchmark_min_time=0.5 --benchmark_repetitions="$reps" \
    --benchmark_format=json >"$work/$n.$r.bench.json" 2>"$work/$n.$r.bench.err" || status=$?
  if (( status != 0 )); then
    echo "round $r, $n: match frame bench: exit status $status $(tail -1 "$work/$n.$r.bench.err")" >&2
    : >"$work/$n.$r.bench.json"
  fi
  python3 - "$work/$n.$r.bench.json" >>"$out" <<'EOF' || true
import json, sys
try:
    runs = json.load(open(sys.argv[1]))["benchmarks"]
except Exception:
    runs = []
for run in runs:
    if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    key = {"BM_MatchFrameGl": "whole", "BM_TypicalMatchFrameGl": "typical"}.get(run["run_name"] if "run_name" in run else run["name"])
    if key:
        print("frame_" + key, run["real_time"] * scale)
        if "switches" in run:
            print("switches_" + key, run["switches"])
EOF
  if bash "$root/bench/program_level.sh" "$b" "$seconds" >"$work/$n.$r.title" 2>"$work/$n.$r.title.err"; then
    awk '/^first frame/ { print "first_frame", $3 } /^idle cpu/ { print "idle_title", $3 } /^rss/ { print "rss_title", $2 }' \
      "$work/$n.$r.title" >>"$out"
  else
    echo "round $r, $n: title: $(tail -1 "$work/$n.$r.title.err")" >&2
  fi
  if bash "$root/bench/match_idle.sh" "$b" "$seconds" >"$work/$n.$r.match" 2>"$work/$n.$r.match.err"; then
    awk '/^match idle cpu/ { print "idle_match", $4 } /^match rss/ { print "rss_match", $3 }
         /^match frame whole/ { print "game_frame_whole", $4 } /^match frame typical/ { print "game_frame_typical", $4 }' \
      "$work/$n.$r.match" >>"$out"
  else
    echo "round $r, $n: match: $(tail -1 "$work/$n.$r.match.err")" >&2
  fi
}

built=$SECONDS
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for (( r = 1; r <= rounds; r++ )); do
  # Alternate which build goes first, so that neither always meets the machine's same moment.
  if (( r % 2 )); then order=(old new); else order=(new old); fi
  for n in "${order[@]}"; do
    echo "round $r: $n" >&2
    measure "$n" "$r"
  done
done

python3 - "$work" "$rounds" "$reps" "${commits[0]:0:10}" "${commits[1]:0:10}" "$(nproc)" "$load_start" "$(cut -d' ' -f1-3 /proc/loadavg)" "$built" "$(( SECONDS - built ))" <<'EOF'
import os, statistics, sys
work, rounds, reps, old_id, new_id, cores, load0, load1, built, measured = sys.argv[1:11]
rounds = int(rounds)
figures = [
    ("frame_whole", "whole match frame, GL (bench/match)*", "ms"),
    ("frame_typical", "typical match frame, GL (bench/match)*", "ms"),
    ("switches_whole", "context switches, whole frame (bench)*", "a frame"),
    ("switches_typical", "context switches, typical frame (bench)*", "a frame"),
    ("game_frame_whole", "whole match frame in the game (median)", "ms"),
    ("game_frame_typical", "typical match frame in the game (median)", "ms"),
    ("idle_title", "idle on the title", "% core"),
    ("idle_match", "idle in a match, waiting for the discard", "% core"),
    ("rss_title", "resident memory, title", "MB"),
    ("rss_match", "resident memory, match", "MB"),
    ("first_frame", "first frame after start", "s"),
]
values = {}
for name in ("old", "new"):
    for r in range(1, rounds + 1):
        path = os.path.join(work, f"{name}.{r}")
        if not os.path.exists(path):
            continue
        for line in open(path):
            key, value = line.split()
            values.setdefault((name, key), []).append(float(value))
print(f"OLD {old_id}, NEW {new_id}: {rounds} interleaved rounds ({reps} timed runs of each bench figure a round); "
      f"{cores} cores, load average {load0} at the start, {load1} at the end")
print(f"built in {int(built) // 60} min {int(built) % 60} s, measured in {int(measured) // 60} min {int(measured) % 60} s")
print()
def fmt(v):
    return "-" if v is None else f"{v:.3f}" if v < 10 else f"{v:.1f}"
def cell(vs):
    if not vs:
        return "-"
    return f"{fmt(statistics.median(vs))} ({fmt(min(vs))}-{fmt(max(vs))})"
print(f"{'figure':42} {'unit':7} {'OLD median (min-max)':>24} {'NEW median (min-max)':>24} {'NEW/OLD':>8}")
for key, label, unit in figures:
    old = values.get(("old", key))
    new = values.get(("new", key))
    mo = statistics.median(old) if old else None
    mn = statistics.median(new) if new else None
    ratio = f"{mn / mo:8.2f}" if mo and mn is not None else f"{'-':>8}"
    print(f"{label:42} {unit:7} {cell(old):>24} {cell(new):>24} {ratio}")
print("* the match frame bench presents every frame whole, the typical one too (the off-screen driver has no")
print("  partial present); the game under Xvfb presents only the changed part of a typical frame")
print()
print("each figure (OLD | NEW):")
for key, label, unit in figures:
    old = " ".join(f"{v:g}" for v in values.get(("old", key), [])) or "-"
    new = " ".join(f"{v:g}" for v in values.get(("new", key), [])) or "-"
    print(f"  {label}: {old} | {new}")
EOF
