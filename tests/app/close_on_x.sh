#!/usr/bin/env bash
# Closing the main window ends the program whatever other window of it is
# open. Qt itself drops a window manager's close request for a window that a
# modal window blocks, so this runs the real fendrel on a private Xvfb display
# with openbox: for each case it opens a window (none, the listing window, the
# client pick list, the delete question, a message box), closes the main
# window through openbox (a click on its frame's close box, the close request
# of a taskbar through wmctrl, or Alt+F4) and checks that the process ends
# with 0 within a few seconds and that no data file changed.
# Exits 77 (skipped) when the tools are missing.
#   close_on_x.sh <path to fendrel>
set -u
program=$1
source "$(dirname "$0")/../support/x_session.sh" close-x xdotool xwininfo wmctrl
source "$(dirname "$0")/main_window_session.sh"

make_office

# Waits for a visible window whose title matches; prints the newest.
window_named() {
  local found=""
  for _ in $(seq 50); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    [[ -n $found ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Releases the left button at a place in the main window's client area (pixels).
press() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# The message boxes and the listing window carry the program's title alone.
own_title='^ Tarvo Quillet$'

open_nothing() { :; }
open_listing() {
  press 417 279 # Itemize on the totals panel
  local lister
  lister=$(window_named "$own_title") || return 1
  # Aside, so that the main window's close box is in view.
  xdotool windowmove "$lister" 0 0
}

close_box() {
  # The close box is the rightmost button of openbox's title bar above the window.
  local info x y top
  info=$(xwininfo -id "$main")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  top=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
  xdotool mousemove $((x + 632 - 10)) $((y - top / 2)) click 1
}
close_request() { wmctrl -i -c "$main"; }
close_keys() { xdotool key alt+F4; }

failures=0
run_case() {
  local opening=$1 closing=$2
  QT_QPA_PLATFORM=xcb "$program" >"$work/out" 2>&1 &
  local pid=$!
  pids+=($pid)
  main=$(window_named 'Tarvo Quillet v') || { echo "FAIL $opening/$closing: no main window"; failures=$((failures + 1)); return; }
  sleep 0.5
  local before
  before=$(snapshot)
  if ! "$opening"; then
    echo "FAIL $opening/$closing: the window did not open"
    failures=$((failures + 1))
    kill "$pid"
    return
  fi
  sleep 0.3
  "$closing"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $opening/$closing: the program still runs 5 seconds after its main window was closed"
    failures=$((failures + 1))
    kill "$pid"
    wait "$pid" 2>/dev/null
    return
  fi
  wait "$pid"
  local code=$?
  if [[ $code -ne 0 ]]; then
    echo "FAIL $opening/$closing: the program ended with $code"
    cat "$work/out"
    failures=$((failures + 1))
  elif [[ $(snapshot) != "$before" ]]; then
    echo "FAIL $opening/$closing: a data file changed"
    diff <(echo "$before") <(snapshot)
    failures=$((failures + 1))
  else
    echo "ok   $opening/$closing"
  fi
}

# Alt+F4 reaches the main window only while it has the focus: openbox hands
# the focus of a window with a modal window on to that modal window.
while read -r opening closing; do
  run_case "$opening" "$closing"
done <<'EOF'
open_nothing close_box
open_nothing close_keys
open_listing close_box
open_listing close_request
open_pick_list close_box
open_pick_list close_request
open_delete_question close_box
open_delete_question close_request
open_message close_box
open_message close_request
EOF
[[ $failures -eq 0 ]]
