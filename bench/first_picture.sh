#!/usr/bin/env bash
# The time from start to the splash's first drawn picture (target under 1 s), over several
# starts of the game under Xvfb with Mesa's software rasteriser: each start's figure, then their
# median and spread. With CORES set (a list for taskset, e.g. "13,14") the X server and the game
# run on those cores only, and with BUSY=1 a busy loop runs on each of them besides, so the game
# shares its cores with as many busy processes. Needs a build with tests on, whose program notes
# its first pictures.
#   [CORES=LIST [BUSY=1]] bench/first_picture.sh [BUILD_DIR [ROUNDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}

busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; }
if [ -n "${CORES:-}" ] && [ -z "${FIRST_PICTURE_PINNED:-}" ]; then
  if [ "${BUSY:-0}" = 1 ]; then
    for core in ${CORES//,/ }; do
      taskset -c "$core" sh -c 'while :; do :; done' &
      busy+=($!)
    done
  fi
  trap stop_busy EXIT
  echo "cores $CORES, busy loops ${#busy[@]}; $(uptime)"
  FIRST_PICTURE_PINNED=1 taskset -c "$CORES" "$0" "$build" "$rounds"
  exit
fi

bench=first_picture
. "$root/bench/game_under_xvfb.sh"
prepare_game /tmp/zorv-first-picture-XXXXXX
times=()
pictures="$game/zorv-test-pictures.log"
for _ in $(seq "$rounds"); do
  rm -f "$game"/zorv-test-*.log "$game/zorv000.dat"
  start=${EPOCHREALTIME/./}
  start_game
  # The wait shares the game's cores, so it checks with the shell's own commands and sleeps between
  # checks; the time taken is the note's own (the log's modification time: the splash's note is its
  # first line), not the moment the wait saw it.
  lines=()
  until [ -s "$pictures" ] && mapfile -t lines <"$pictures" && [ "${lines[0]:-}" = "first picture 1" ]; do
    kill -0 "$game_pid" 2>/dev/null || { echo "first_picture: the game ended early" >&2; cat "$game/stderr.txt" >&2; exit 1; }
    now=${EPOCHREALTIME/./}
    [ $((10#$now - 10#$start)) -gt 15000000 ] && { echo "first_picture: no picture in 15 s" >&2; exit 1; }
    sleep 0.02
  done
  [ "${#lines[@]}" -eq 1 ] || { echo "first_picture: a later note came before the splash's was seen" >&2; exit 1; }
  noted=$(stat -c %.6Y "$pictures")
  times+=("$(awk -v a="$start" -v b="${noted/./}" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')")
  kill "$game_pid" && wait "$game_pid" 2>/dev/null || true
  game_pid=""
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1; line = line " " $1 }
  END { printf "first splash picture (s):%s\nmedian %.3f, min %.3f, max %.3f over %d starts\n", line, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR }'
