#!/usr/bin/env bash
# Builds two commits, each in a temporary worktree, and measures both side by side, in
# interleaved rounds on the same machine: the match frame bench (a whole frame and a typical one,
# with the game's two rasteriser threads), the title (first frame, idle CPU, resident memory,
# bench/program_level.sh) and a match waiting for the human's discard (idle CPU, resident memory,
# bench/match_idle.sh). Prints each round's figures, then the medians with NEW / OLD.
# The measuring scripts are this checkout's, so a commit older than them is measured the same way;
# the match frame bench is NEW's in both trees (see below); a figure a build cannot give is shown
# as "-".
#   bench/compare.sh OLD NEW      (commits, branches or tags)
# Environment: ROUNDS (3), SECONDS_IDLE (10), JOBS (8 build jobs), KEEP=1 keeps the worktrees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: bench/compare.sh OLD NEW" >&2; exit 2; }
rounds=${ROUNDS:-3}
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
shared_bench=(bench/match/match_frame_bench.cpp bench/offscreen_renderer.h tests/match/match_screen_scene.h)
for f in "${shared_bench[@]}"; do
  [ -f "$work/new/$f" ] && mkdir -p "$(dirname "$work/old/$f")" && cp "$work/new/$f" "$work/old/$f"
done

# Both trees built with the tests' hooks on (the program then writes the trace that times its
# first frame), only the three programs the measurements run.
for i in 0 1; do
  n=${names[$i]}
  echo "building $n ${commits[$i]:0:10} ..." >&2
  cmake -S "$work/$n" -B "$work/$n/build" -DCMAKE_BUILD_TYPE=Release -DZORV_BUILD_TESTS=ON -DZORV_BUILD_BENCH=ON \
    >"$work/$n.configure.log" 2>&1 || { cat "$work/$n.configure.log" >&2; exit 1; }
  if ! cmake --build "$work/$n/build" -j "$jobs" --target zorv standin-assets match_frame_bench \
    >"$work/$n.build.log" 2>&1; then
    if [ "$n" = old ] && ! git -C "$work/old" diff --quiet; then
      echo "old does not build NEW's match frame bench; building its own" >&2
      git -C "$work/old" checkout -- .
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
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "$b/bench/match/match_frame_bench" \
    --benchmark_filter='BM_(Typical)?MatchFrameGl$' --benchmark_min_time=1 --benchmark_format=json \
    >"$work/$n.$r.bench.json" 2>/dev/null || true
  python3 - "$work/$n.$r.bench.json" >>"$out" <<'EOF' || true
import json, sys
try:
    runs = json.load(open(sys.argv[1]))["benchmarks"]
except Exception:
    runs = []
for run in runs:
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    key = {"BM_MatchFrameGl": "frame_whole", "BM_TypicalMatchFrameGl": "frame_typical"}.get(run["name"])
    if key:
        print(key, run["real_time"] * scale)
EOF
  if bash "$root/bench/program_level.sh" "$b" "$seconds" >"$work/$n.$r.title" 2>"$work/$n.$r.title.err"; then
    awk '/^first frame/ { print "first_frame", $3 } /^idle cpu/ { print "idle_title", $3 } /^rss/ { print "rss_title", $2 }' \
      "$work/$n.$r.title" >>"$out"
  else
    echo "round $r, $n: title: $(tail -1 "$work/$n.$r.title.err")" >&2
  fi
  if bash "$root/bench/match_idle.sh" "$b" "$seconds" >"$work/$n.$r.match" 2>"$work/$n.$r.match.err"; then
    awk '/^match idle cpu/ { print "idle_match", $4 } /^match rss/ { print "rss_match", $3 }' "$work/$n.$r.match" >>"$out"
  else
    echo "round $r, $n: match: $(tail -1 "$work/$n.$r.match.err")" >&2
  fi
}

for (( r = 1; r <= rounds; r++ )); do
  # Alternate which build goes first, so that neither always meets the machine's same moment.
  if (( r % 2 )); then order=(old new); else order=(new old); fi
  for n in "${order[@]}"; do
    echo "round $r: $n" >&2
    measure "$n" "$r"
  done
done

python3 - "$work" "$rounds" "${commits[0]:0:10}" "${commits[1]:0:10}" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'EOF'
import os, statistics, sys
work, rounds, old_id, new_id, cores, load = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
figures = [
    ("frame_whole", "whole match frame, GL (bench/match)", "ms"),
    ("frame_typical", "typical match frame, GL (bench/match)", "ms"),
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
print(f"OLD {old_id}, NEW {new_id}: {rounds} interleaved rounds, medians; {cores} cores, load average at the end {load}")
print()
print(f"{'figure':44} {'unit':7} {'OLD':>9} {'NEW':>9} {'NEW/OLD':>8}")
def fmt(v):
    return "-" if v is None else f"{v:9.3f}" if v < 10 else f"{v:9.1f}"
for key, label, unit in figures:
    old = values.get(("old", key))
    new = values.get(("new", key))
    mo = statistics.median(old) if old else None
    mn = statistics.median(new) if new else None
    ratio = f"{mn / mo:8.2f}" if mo and mn is not None else f"{'-':>8}"
    print(f"{label:44} {unit:7} {fmt(mo):>9} {fmt(mn):>9} {ratio}")
print()
print("each round (OLD | NEW):")
for key, label, unit in figures:
    old = " ".join(f"{v:g}" for v in values.get(("old", key), [])) or "-"
    new = " ".join(f"{v:g}" for v in values.get(("new", key), [])) or "-"
    print(f"  {label}: {old} | {new}")
EOF
