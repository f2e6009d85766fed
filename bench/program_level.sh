#!/usr/bin/env bash
# The program-level figures on the stand-in tree, under Xvfb with Mesa's software rasteriser:
# the time from start to the first frame presented (which may be black), to the splash's first
# drawn picture (target under 1 s) and to the title's, CPU use while the title stands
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
# since FILE NOTE SECONDS: seconds from start until the game's notes in the file hold the note,
# waiting at most that long; "-" when it does not come (an older build notes no pictures).
since() {
  local limit
  limit=$(awk -v a="$start" -v s="$3" 'BEGIN { printf "%.3f", a + s }')
  while ! grep -qx "$2" "$game/$1" 2>/dev/null; do
    kill -0 "$game_pid" 2>/dev/null || { echo "program_level: the game ended early" >&2; cat "$game/stderr.txt" >&2; exit 1; }
    awk -v l="$limit" -v n="$(date +%s.%N)" 'BEGIN { exit !(n > l) }' && { echo -; return; }
    sleep 0.005
  done
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'
}
first=$(since zorv-test-trace.log "first frame presented" 30)
[ "$first" != - ] || { echo "program_level: no frame (a build without tests?)" >&2; exit 1; }
splash=$(since zorv-test-pictures.log "first picture 1" 15)
title=$(since zorv-test-pictures.log "first picture 2" 15)

# Past the splash and the title's intro, then idle.
sleep "${WARMUP:-6}"
sample_game "$seconds"
awk -v first="$first" -v splash="$splash" -v title="$title" -v t="$ticks" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss_kb" 'BEGIN {
  printf "first frame %.3f s after start\n", first
  if (splash != "-") printf "first splash picture %.3f s after start\n", splash
  if (title != "-") printf "first title picture %.3f s after start\n", title
  printf "idle cpu %.1f %% of one core over %.1f s\n", 100 * t / hz / (s1 - s0), s1 - s0
  printf "rss %.1f MB\n", rss / 1024
}'
