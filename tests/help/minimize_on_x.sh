#!/usr/bin/env bash
# The help panel minimizes the program under a real window manager: fendrel
# on a private Xvfb display with openbox, the pointer moved and clicked by
# xdotool, the window's state read back with xprop. A click elsewhere must
# leave the window as it is. Exits 77 (skipped) when the tools are missing.
#   minimize_on_x.sh <path to fendrel>
set -u
program=$1
source "$(dirname "$0")/../support/x_session.sh" help-x xdotool

QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "Tarvo Quillet" 2>/dev/null | head -1)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "FAIL: the main window did not appear"; exit 1; }

state() { xprop -id "$window" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
# Managed first: on a busy machine the window manager may take a while to set
# the state of a window that is already mapped.
for _ in $(seq 100); do [[ $(state) == Normal ]] && break; sleep 0.1; done
[[ $(state) == Normal ]] || { echo "FAIL: the window manager never showed the window ($(state))"; exit 1; }

# Places in the window's client area, in pixels: the Picture3 background and
# the help body.
xdotool mousemove --window "$window" 495 207 click 1
sleep 0.5
[[ $(state) == Normal ]] || { echo "FAIL: a click on another panel changed the state to $(state)"; exit 1; }

xdotool mousemove --window "$window" 450 100 click 3
for _ in $(seq 30); do [[ $(state) == Iconic ]] && break; sleep 0.1; done
[[ $(state) == Iconic ]] || { echo "FAIL: a right click on the help panel left the state $(state)"; exit 1; }
echo "minimized by the help panel"
