#!/usr/bin/env bash
# Measures what the game costs while it shows an unchanging frame: starts it under Xvfb (Mesa's
# software rasteriser) in a stand-in asset folder and prints its CPU use (percent of one core)
# and resident memory after a warm-up.
#   bench/idle_cost.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
warmup=${WARMUP:-3}

game=$(mktemp -d /tmp/zorv-idle-XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$game"
}
trap cleanup EXIT

"$build/tools/standin-assets/standin-assets" "$game" >/dev/null
cp "$build/src/zorv" "$game/zorv"

# An X server on a display number of our own; it tells the number once it is ready.
number=$(( 200 + $$ % 500 ))
while [ -e "/tmp/.X$number-lock" ]; do number=$(( number + 1 )); done
exec 3< <(Xvfb ":$number" -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 20 ready <&3 || { echo "idle_cost: Xvfb did not start" >&2; exit 1; }

cd "$game"
env -u SDL_VIDEODRIVER DISPLAY=":$ready" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  ./zorv >"$game/stdout.txt" 2>"$game/stderr.txt" &
game_pid=$!
sleep "$warmup"
if ! kill -0 "$game_pid" 2>/dev/null; then
  echo "idle_cost: the game ended early:" >&2
  cat "$game/stderr.txt" >&2
  exit 1
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
s1=$(date +%s.%N)
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status")
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")
awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss_kb" -v th="$threads" 'BEGIN {
  printf "cpu %.1f %% of one core over %.1f s\n", 100 * t / hz / (s1 - s0), s1 - s0
  printf "rss %.1f MB\n", rss / 1024
  printf "threads %d\n", th
}'
