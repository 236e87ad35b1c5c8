#!/usr/bin/env bash
# Times the real Qt window's start-up from outside, process start to window shown, on a large
# road.bin against a tiny one, and prints the difference as a ratio to the machine's floor for
# the same pass over the large file (a raw read for a file with nothing to convert, a raw read
# and write-back for one to flip), taken in pairs as the benchmark does: the cost of the
# start-up reading and the conversion it runs, through the window's own progress bar. Run from the project root
# after the test command has built it:
#   bash bench/startup_time.sh [RECORDS]          (default 3000000)
# Needs Xvfb and xev (x11-utils): the script installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-3000000}
runs=${QUILLET_STARTUP_RUNS:-21}
build=build/test
scripts/install-missing.sh xvfb xauth x11-utils
for needed in "$build/ui/qt/Quillet" "$build/bench/road_file_tool"; do
  [ -x "$needed" ] || { echo "$needed is missing: run scripts/test.sh first." >&2; exit 1; }
done

if [ -z "${QUILLET_ON_DISPLAY:-}" ]; then
  # -noreset: by default the server resets when its last client leaves, and a start that comes
  # just then waits for the reset.
  exec env QUILLET_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# Microseconds from starting Quillet in folder $1 to its window being mapped, as the X server
# tells a client listening on the root window: nothing polls, so nothing competes with the
# start for the machine's cores. Xvfb now and then refuses a connection right after the last
# window closed: such a start is tried again.
shown() {
  local start pid listener line mapped
  for _ in 1 2 3; do
    rm -f "$work/events"
    mkfifo "$work/events"
    stdbuf -oL xev -root -event substructure >"$work/events" &
    listener=$!
    exec 3<"$work/events"
    sleep 0.3 # for the listener to be attached
    mapped=
    start=$(now)
    "$1/Quillet" >/dev/null 2>"$work/quillet.log" &
    pid=$!
    while IFS= read -r -t 60 line <&3; do
      if [[ $line == MapNotify* ]]; then
        mapped=$(now)
        break
      fi
    done
    kill "$pid" "$listener" 2>/dev/null || true
    wait "$pid" "$listener" 2>/dev/null || true
    exec 3<&-
    if [ -n "$mapped" ]; then
      echo $(( (mapped - start) / 1000 ))
      return 0
    fi
    sleep 0.2
  done
  echo "Quillet ended before it showed its window: $(cat "$work/quillet.log")" >&2
  return 1
}

for folder in tiny large; do
  mkdir "$work/$folder"
  cp "$build/ui/qt/Quillet" "$work/$folder/"
done
"$build/bench/road_file_tool" make "$work/tiny" 4 walk
"$build/bench/road_file_tool" make "$work/large" "$records" walk
cat "$work/large/road.bin" >/dev/null # into the page cache

# The display may still be starting: Qt refuses to start on a display that does not answer.
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
# Each large start is paired with its floor, taken just before it on the same file, and with a
# tiny start just before that, so that the three see the same machine, as the benchmark pairs
# each operation with its floor; the median of the pairs' ratios stands. The write-back floor
# writes the file as it was, so the flip that follows it still has every record to flip.
ratios() { awk -v large="$1" -v tiny="$2" -v floor="$3" 'BEGIN { printf "%.4f", (large - tiny) / floor }'; }
# A floor slowed by the machine shows in its throughput.
gbps() { awk -v bytes="$(stat -c %s "$work/large/road.bin")" -v us="$1" 'BEGIN { printf "%.1f", bytes / us / 1000 }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
walkRatios=() flipRatios=() lines=()
for _ in $(seq "$runs"); do
  floor=$("$build/bench/road_file_tool" floor "$work/large" read 1)
  tiny=$(shown "$work/tiny") || continue
  walk=$(shown "$work/large") || continue
  walkRatios+=("$(ratios "$walk" "$tiny" "$floor")")
  lines+=("  walk: floor $floor us ($(gbps "$floor") GB/s), tiny $tiny us, large $walk us")

  "$build/bench/road_file_tool" make "$work/large" "$records" flip
  sync
  cat "$work/large/road.bin" >/dev/null
  floor=$("$build/bench/road_file_tool" floor "$work/large" write 1)
  tiny=$(shown "$work/tiny") || continue
  flip=$(shown "$work/large") || continue
  flipRatios+=("$(ratios "$flip" "$tiny" "$floor")")
  lines+=("  flip: floor $floor us ($(gbps "$floor") GB/s), tiny $tiny us, large $flip us")
  "$build/bench/road_file_tool" make "$work/large" "$records" walk
  sync
  cat "$work/large/road.bin" >/dev/null
done
[ "${#walkRatios[@]}" -gt 0 ] && [ "${#flipRatios[@]}" -gt 0 ] ||
  { echo "No run of the walk or of the flip succeeded." >&2; exit 1; }

echo "Start-up of the Qt window at $records records, $runs runs (window shown, microseconds):"
printf '%s\n' "${lines[@]}"
echo "Large start less tiny start, over the floor (median of ${#walkRatios[@]} and ${#flipRatios[@]} runs):"
echo "  walk, to the read floor:             $(median "${walkRatios[@]}")x"
echo "  flip, to the read-and-write-back floor: $(median "${flipRatios[@]}")x"
