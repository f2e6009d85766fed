# Sourced by the program-level benches. Writes the stand-in tree and the game into a folder of
# their own, starts an X server on a display number of its own and the game on it, with Mesa's
# software rasteriser; on exit the game and the server are stopped and the folder removed.
# The sourcing script sets `build` (the build folder) and `bench` (its name, for messages).

game=""
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  [ -n "$game" ] && rm -rf "$game"
}
trap cleanup EXIT

# prepare_game TEMPLATE: the stand-in tree and the game in a new folder made from the mktemp
# template (sets `game`), and an X server for it (sets `display`).
prepare_game() {
  game=$(mktemp -d "$1")
  "$build/tools/standin-assets/standin-assets" "$game" >/dev/null
  cp "$build/src/zorv" "$game/zorv"

  # The server tells its display number once it is ready.
  local number=$(( 200 + $$ % 500 ))
  while [ -e "/tmp/.X$number-lock" ]; do number=$(( number + 1 )); done
  exec 3< <(Xvfb ":$number" -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
  xvfb_pid=$!
  read -r -t 20 display <&3 || { echo "$bench: Xvfb did not start" >&2; exit 1; }
}

# start_game: the game in its folder, its output in stdout.txt and stderr.txt there (sets
# `game_pid`). A build with the tests' hooks writes the time of each match frame it draws into
# zorv-frame-times.log there (sets `frame_times`).
start_game() {
  cd "$game"
  frame_times="$game/zorv-frame-times.log"
  env -u SDL_VIDEODRIVER DISPLAY=":$display" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    ZORV_FRAME_TIMES="$frame_times" ./zorv >"$game/stdout.txt" 2>"$game/stderr.txt" &
  game_pid=$!
}

# sample_game SECONDS: the game's CPU ticks over that many seconds of wall clock (sets `ticks`,
# `hz`, `s0`, `s1`), then its resident memory and thread count (sets `rss_kb`, `threads`).
sample_game() {
  local t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  s0=$(date +%s.%N)
  sleep "$1"
  t1=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  s1=$(date +%s.%N)
  ticks=$((t1 - t0))
  rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")
}
