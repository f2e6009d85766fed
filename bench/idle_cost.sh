#!/usr/bin/env bash
# Measures what the game costs while it idles on the title (whose loop and cursor animate in
# small places): starts it full screen under Xvfb (Mesa's software rasteriser) in a stand-in
# asset folder and prints its CPU use (percent of one core) and resident memory after a warm-up.
#   bench/idle_cost.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
warmup=${WARMUP:-3}

bench=idle_cost
. "$root/bench/game_under_xvfb.sh"
prepare_game /tmp/zorv-idle-XXXXXX
start_game
sleep "$warmup"
if ! kill -0 "$game_pid" 2>/dev/null; then
  echo "idle_cost: the game ended early:" >&2
  cat "$game/stderr.txt" >&2
  exit 1
fi

sample_game "$seconds"
awk -v t="$ticks" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss_kb" -v th="$threads" 'BEGIN {
  printf "cpu %.1f %% of one core over %.1f s\n", 100 * t / hz / (s1 - s0), s1 - s0
  printf "rss %.1f MB\n", rss / 1024
  printf "threads %d\n", th
}'
