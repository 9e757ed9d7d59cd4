#!/usr/bin/env bash
# The built window under a virtual X server, driven as a person would with xdotool: an opened
# run of three hours with its record; +, -, the arrows and Page Up each change the picture, Home
# brings back the first one pixel for pixel; View -> Clock Time Axis labels the time axis with
# the clock (a different picture), and again restores it.
#   keys_under_xvfb.sh VARKEL [CLOCK_SCREENSHOT.png]
set -euo pipefail
bin=$1
keep=${2:-}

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
fail() {
  echo "FAIL: $*" >&2
  if [[ -n "${VARKEL_TEST_KEEP:-}" ]]; then import -window "$window" "$VARKEL_TEST_KEEP" || true; fi
  exit 1
}

# Xvfb picks a free display and writes its number to the descriptor given.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
pids+=($!)
exec 3>&-
for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# The profile (recent files, the axis settings) in this test's own folder; the clock in UTC.
export HOME="$work" XDG_CONFIG_HOME="$work/config" TZ=UTC

# Three hours at 20 s from 22:30 UTC: impedance rising and falling, phase in a wave.
data="$work/night.txt"
awk 'BEGIN { for (t = 0; t < 10800; t += 20)
  printf "%d 0.05 -12.5 2e-06 -40.25 %.6g %.6g\n", t, 25000 * exp(1.5 * sin(t / 3000)),
         27 + 3 * sin(t / 1000) }' >"$data"
echo '{"format": "varkel-run", "started_utc": "2026-12-11T22:30:00.000Z"}' >"$data.json"

"$bin" "$data" 2>"$work/varkel.log" &
program=$!
pids+=($program)
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'night.txt' | head -n 1)
[[ -n "$window" ]] || fail "no window"

# Each grab into a file of its own (the helpers run in subshells: no shared counter).
grab() { import -window "$window" "rgb:$1"; }
# Waits (up to 20 s, or $2 tenths) until the window shows a picture other than $1, then until
# it holds still; prints the file holding it.
changed_from() {
  local before=$1 now tries=${2:-200}
  for _ in $(seq "$tries"); do
    now=$(mktemp "$work/shot.XXXXXX")
    grab "$now"
    if ! cmp -s "$before" "$now"; then
      settled "$now"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Grabs until two grabs in a row agree; prints the last.
settled() {
  local last=$1 now
  for _ in $(seq 200); do
    now=$(mktemp "$work/shot.XXXXXX")
    grab "$now"
    if cmp -s "$last" "$now"; then
      echo "$now"
      return 0
    fi
    last=$now
    sleep 0.1
  done
  return 1
}
# Opens the View menu and waits for it to show: the program's windows grow by one.
open_view_menu() {
  local shown
  shown=$(xdotool search --onlyvisible --pid "$program" | wc -l)
  xdotool key alt+v
  for _ in $(seq 200); do
    (($(xdotool search --onlyvisible --pid "$program" | wc -l) > shown)) && return 0
    sleep 0.1
  done
  fail "the View menu did not open"
}

: >"$work/empty.rgb"
drawn=$(changed_from "$work/empty.rgb") || fail "the window never drew"
# The keyboard to the window and a click on the charts, as a person would (no window manager
# here hands it over); a click without a drag changes nothing but the pointer's readout.
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync --window "$window" $((WIDTH / 4)) $((HEIGHT / 2)) click 1
first=$(settled "$drawn") || fail "the window never held still"
previous=$first
# The toolkit takes the window as active a moment after it has the X focus and drops keys
# until then: the first key is pressed again until it arrives (each only zooms in further).
now=
for _ in $(seq 10); do
  xdotool key shift+equal
  if now=$(changed_from "$previous" 20); then break; fi
  now=
done
[[ -n "$now" ]] || fail "shift+equal (+) left the picture as it was"
previous=$now
# -, the keypad's + and -, then the arrows and Page Up/Down.
for key in minus KP_Add KP_Subtract Left Right Prior Next; do
  xdotool key "$key"
  now=$(changed_from "$previous") || fail "$key left the picture as it was"
  previous=$now
done
xdotool key Home
home=$(changed_from "$previous") || fail "Home left the zoomed picture"
cmp -s "$first" "$home" || fail "Home did not restore the first picture"

# View -> Clock Time Axis, from the keyboard: the menu by its letter, the item by its own.
open_view_menu
xdotool key c
clock=$(changed_from "$home") || fail "Clock Time Axis left the picture as it was"
if [[ -n "$keep" ]]; then import -window "$window" "$keep"; fi
open_view_menu
xdotool key c
minutes=$(changed_from "$clock") || fail "Clock Time Axis off again left the clock"
cmp -s "$first" "$minutes" || fail "the picture in minutes came back different"
echo "PASS: +, -, arrows, Page Up/Down and Home; the clock time axis on and off"
