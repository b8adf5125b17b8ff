#!/usr/bin/env bash
# The help panel minimizes the program under a real window manager: fendrel
# on a private Xvfb display with openbox, the pointer moved and clicked by
# xdotool, the window's state read back with xprop. A click elsewhere must
# leave the window as it is. Exits 77 (skipped) when the tools are missing.
#   minimize_on_x.sh <path to fendrel>
set -u
program=$1
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/help-x.XXXXXX)
mkdir -p "$work/data" "$work/run" "$work/home"
chmod 700 "$work/run"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager is up once it has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "Tarvo Quillet" 2>/dev/null | head -1)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "FAIL: the main window did not appear"; exit 1; }
sleep 0.5

state() { xprop -id "$window" WM_STATE | sed -n 's/.*window state: //p'; }

# Places in the window's client area, in pixels: the Picture3 background and
# the help body.
xdotool mousemove --window "$window" 495 207 click 1
sleep 0.5
[[ $(state) == Normal ]] || { echo "FAIL: a click on another panel changed the state to $(state)"; exit 1; }

xdotool mousemove --window "$window" 450 100 click 3
for _ in $(seq 30); do [[ $(state) == Iconic ]] && break; sleep 0.1; done
[[ $(state) == Iconic ]] || { echo "FAIL: a right click on the help panel left the state $(state)"; exit 1; }
echo "minimized by the help panel"
