#!/usr/bin/env bash
# Measures what the game costs in a match while the table waits for the human's discard: starts
# it full screen under Xvfb (Mesa's software rasteriser) in a stand-in asset folder, drives it
# there as a player would (a new user, four picks at the character select, the seat draw, the
# guidance closed, the human's draw; the mouse moved over several frames before each click),
# then prints its CPU use (percent of one core) and resident memory while it waits, and (a build
# with the tests' hooks) the game's own times of the match frames it drew while it played.
# A build with the tests' hooks notes where it is in a file of its own; an older build is told
# by a few pixels of its own stand-in pictures.
#   bench/match_idle.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
warmup=${WARMUP:-3}

bench=match_idle
. "$root/bench/game_under_xvfb.sh"
prepare_game /tmp/zorv-match-idle-XXXXXX
start_game
trace="$game/zorv-test-trace.log"
screens="$game/zorv-test-screens.log"

# The game fills the 1024x768 screen with its 800x600 picture; places are given in the
# picture's units.
screen_x() { echo $(( $1 * 1024 / 800 )); }
screen_y() { echo $(( $1 * 768 / 600 )); }

fail() {
  if [ -n "${SHOT_ON_FAIL:-}" ]; then DISPLAY=":$display" xwd -root -silent >"$SHOT_ON_FAIL" 2>/dev/null || true; fi
  echo "match_idle: $1" >&2
  if ! kill -0 "$game_pid" 2>/dev/null; then echo "match_idle: the game ended:" >&2; cat "$game/stderr.txt" >&2; fi
  exit 1
}

# looks X,Y,R,G,B ...: true when every point of the screen is within 24 of its colour.
looks() {
  DISPLAY=":$display" xwd -root -silent >"$game/screen.xwd" 2>/dev/null || return 1
  python3 - "$game/screen.xwd" "$@" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
if len(d) < 100:
    sys.exit(1)
header, width, height, order, bpp, line, colours = (struct.unpack('>I', d[o:o + 4])[0] for o in (0, 16, 20, 28, 44, 48, 76))
start = header + colours * 12
for point in sys.argv[2:]:
    x, y, r, g, b = map(int, point.split(','))
    x, y = x * width // 800, y * height // 600
    p = d[start + y * line + x * (bpp // 8):][:4]
    got = (p[2], p[1], p[0]) if order == 0 else (p[1], p[2], p[3]) if bpp == 32 else (p[0], p[1], p[2])
    if any(abs(a - w) > 24 for a, w in zip(got, (r, g, b))):
        sys.exit(1)
EOF
}

# at "S O" X,Y,R,G,B ...: true when the game shows screen S with its own state O ("*": any),
# read from the last "screen S O" note of the program, or else from the pixels.
by_trace=0
at() {
  local want=$1 last
  shift
  if [ "$by_trace" = 1 ]; then
    last=$(tail -1 "$screens" 2>/dev/null)
    if [ "${want#* }" = "*" ]; then [[ "$last" == "screen ${want% *} "* ]]; else [ "$last" = "screen $want" ]; fi
  else
    looks "$@"
  fi
}

# wait_until SECONDS WHAT "S O" POINT...: waits for the game to be there.
wait_until() {
  local limit=$1 what=$2 t
  shift 2
  for (( t = 0; t < limit * 4; t++ )); do
    at "$@" && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $what"
    sleep 0.25
  done
  fail "no $what within $limit s"
}

# The mouse goes from where it is to X,Y over eight frames, and clicks there (button 1 or 3).
mouse_x=400
mouse_y=300
glide() {
  local i
  for i in 1 2 3 4 5 6 7 8; do
    DISPLAY=":$display" xdotool mousemove "$(screen_x $(( mouse_x + ($1 - mouse_x) * i / 8 )))" \
      "$(screen_y $(( mouse_y + ($2 - mouse_y) * i / 8 )))"
    sleep 0.04
  done
  mouse_x=$1
  mouse_y=$2
}
click() {
  glide "$1" "$2"
  sleep 0.1
  DISPLAY=":$display" xdotool click "${3:-1}"
}

# Each place as "screen own-state", then its pixels in the stand-in tree of builds without notes.
title=("2 *" 150,300,40,40,80 400,336,36,64,106)      # the title's background and its login item
menu=("2 2" "${title[@]:1}")                          # ... with its menu, the intro over
login=("3 2" 400,200,12,16,24)                        # the login screen's buttons and user list
selecting=("4 2" 88,88,216,58,90 88,400,138,58,216)   # the character select's list in place
guidance=("5 0" 400,200,24,41,61 692,52,206,210,222)  # the first match's guidance and its close button
discard=("5 10" 536,519,186,180,157)                  # the human holds a fourteenth tile: a discard is due

for (( t = 0; t < 360; t++ )); do
  grep -q "first frame presented" "$trace" 2>/dev/null && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its first frame"
  sleep 0.25
done
sleep 1
if [ -s "$screens" ]; then by_trace=1; fi

# The title, its intro skipped by a click.
wait_until 90 "title" "${title[@]}"
click 400 300
sleep 1
wait_until 30 "title menu" "${menu[@]}"
# A new user, typed, then chosen.
click 400 336
wait_until 30 "login screen" "${login[@]}"
sleep 0.5
click 466 416
sleep 0.5
DISPLAY=":$display" xdotool type --delay 60 "Bench"
DISPLAY=":$display" xdotool key Return
sleep 0.5
click 334 416
wait_until 30 "title after the login" "${menu[@]}"
sleep 0.5
# The character select: the human's character and three opponents.
click 400 400
wait_until 60 "character select" "${selecting[@]}"; perf record -F 2000 -g -o /tmp/frame_game2.perf -p $game_pid 2>/dev/null & perf_pid=$!
sleep 1.5
for k in 0 1 2 3; do
  click 88 $(( 88 + 104 * k ))
  sleep 0.7
done
# The seat draw is clicked through until the first match's guidance shows (a new user's).
for (( t = 0; t < 120; t++ )); do
  at "${guidance[@]}" && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended in the seat draw"
  click 400 300
  sleep 0.5
done
at "${guidance[@]}" || fail "no match guidance"
click 692 52
# Until the human holds a drawn tile: clicks take the draw and move speech on; a right click now
# and then passes a call the action bar offers.
for (( t = 0; t < 240; t++ )); do
  at "${discard[@]}" && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended in the match"
  if (( t % 4 == 3 )); then click 400 300 3; else click 400 300; fi
  sleep 0.6
done
at "${discard[@]}" || fail "the human was not to discard"
# The match frames drawn until here were drawn while it played.
kill -INT $perf_pid; sleep 2; cp "$frame_times" /tmp/frame_times_saved3.log; played=$(wc -l <"$frame_times" 2>/dev/null || echo 0)

sleep "$warmup"
sample_game "$seconds"
at "${discard[@]}" || fail "the table went on while it was measured"
awk -v t="$ticks" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss_kb" -v th="$threads" 'BEGIN {
  printf "match idle cpu %.1f %% of one core over %.1f s\n", 100 * t / hz / (s1 - s0), s1 - s0
  printf "match rss %.1f MB\n", rss / 1024
  printf "threads %d\n", th
}'
# The game's own times of the match frames it drew while it played (a build with the tests' hooks):
# whole frames (the deal, a camera move: the whole back buffer drawn again) and the others.
if [ -s "$frame_times" ]; then
  python3 - "$frame_times" "$played" <<'EOF'
import statistics, sys
frames = [line.split() for line in open(sys.argv[1]).read().splitlines()[:int(sys.argv[2])]]
kinds = {"whole": [], "typical": []}
for ms, share, _ in (f for f in frames if len(f) == 3):
    kinds["whole" if float(share) >= 0.95 else "typical"].append(float(ms))
for kind, times in kinds.items():
    if times:
        print(f"match frame {kind} {statistics.median(times):.2f} ms median of {len(times)} "
              f"({min(times):.2f}-{max(times):.2f}) while it played")
EOF
fi
