#!/usr/bin/env bash
# Takes the README's picture of event marks from outside the program, as a person would: the
# window on the simulated amplifier under a virtual X server, Measurement -> Start with
# Setup's defaults, then Ctrl+M and a typed note twice during the live run, and a grab of the
# window once the run has READINGS lines.
#   scripts/event-marks-screenshot.sh [BUILD] [OUT.png] [READINGS]
set -euo pipefail
build=${1:-build}
out=${2:-docs/event-marks.png}
readings=${3:-24}
bin="$build/bin/varkel"

bash "$(dirname "$0")/install-deps.sh" --screenshot
[[ -x "$bin" ]] || { echo "No $bin: run make build first." >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$bin" --simulate 2>"$work/varkel.log" &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name 'Varkel' | head -n 1)
xdotool windowfocus --sync "$window"

data="$work/demo.txt"
xdotool key --clearmodifiers alt+m Return
save=$(xdotool search --sync --onlyvisible --name '^Save As$' | head -n 1)
xdotool windowfocus --sync "$save"
xdotool type --delay 20 "$data"
xdotool key Return
setup=$(xdotool search --sync --onlyvisible --name '^Setup$' | head -n 1)
xdotool windowfocus --sync "$setup"
xdotool key Return

# Waits until the data file has $1 lines.
lines() {
  for _ in $(seq $(($1 * 2 + 60))); do
    [[ -f "$data" && $(wc -l < "$data") -ge $1 ]] && return 0
    sleep 1
  done
  echo "The run did not reach $1 readings." >&2
  exit 1
}
# Ctrl+M, the note typed, Return.
mark() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+m
  dialog=$(xdotool search --sync --onlyvisible --name '^Mark Event$' | head -n 1)
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
}
lines $((readings / 3))
mark "added 1 ml NaCl 0.1 M"
lines $((readings * 2 / 3))
mark "heater on"
lines "$readings"
sleep 0.5
import -window "$window" "$out"
