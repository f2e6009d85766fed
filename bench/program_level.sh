#!/usr/bin/env bash
# The program-level figures on the stand-in tree, under Xvfb with Mesa's software rasteriser:
# the time from start to the first title frame (target under 1 s), CPU use while the title stands
# idle (target under 3 % of a core) and resident memory while it runs (target under 150 MB; the
# match itself is reached through the character select, so this is the title's figure until then).
# Needs a build with tests on, whose program writes the trace file the timing reads.
#   bench/program_level.sh [BUILD_DIR [IDLE_SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}

bench=program_level
. "$root/bench/game_under_xvfb.sh"
prepare_game /tmp/zorv-program-XXXXXX
start=$(date +%s.%N)
start_game
trace="$game/zorv-test-trace.log"
for _ in $(seq 1 2000); do
  grep -q "first frame presented" "$trace" 2>/dev/null && break
  kill -0 "$game_pid" 2>/dev/null || { echo "program_level: the game ended early" >&2; cat "$game/stderr.txt" >&2; exit 1; }
  sleep 0.005
done
first=$(date +%s.%N)
grep -q "first frame presented" "$trace" || { echo "program_level: no frame (a build without tests?)" >&2; exit 1; }

# Past the splash and the title's intro, then idle.
sleep "${WARMUP:-6}"
sample_game "$seconds"
awk -v a="$start" -v b="$first" -v t="$ticks" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss_kb" 'BEGIN {
  printf "first frame %.3f s after start\n", b - a
  printf "idle cpu %.1f %% of one core over %.1f s\n", 100 * t / hz / (s1 - s0), s1 - s0
  printf "rss %.1f MB\n", rss / 1024
}'
