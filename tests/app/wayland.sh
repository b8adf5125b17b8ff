#!/usr/bin/env bash
# The real fendrel on a real Wayland compositor: weston, nested in a private
# Xvfb display so that xdotool can click in it as a person would (weston's
# headless back end has no pointer). weston's debug stream of its scene graph
# tells where each window is, with its title and application id.
#  - The main window carries the program's title and the application id
#    "fendrel", and a second start ends with 0 at once, handing over its
#    activation token, while the first copy runs on. (weston 10 offers no
#    window activation, so what the token does is not seen here.)
#  - The main window's close box ends the program with 0, leaving every data
#    file as it was, with no other window open and with the listing window,
#    the client pick list, the delete question or a message box open.
#  - The program draws its own title bar on each window, which offers no
#    maximize: neither a click where Qt's own bar has its maximize button nor
#    a double click on the bar asks weston to maximize the window (the
#    program's requests are read from its Wayland protocol log).
#  - A window of one size (the main window, the listing window, the pick
#    list, a question or a message box) that is maximized by weston's key for
#    it keeps its size, and the program runs on, drawing.
# Exits 77 (skipped) when weston, Xvfb, xdotool or Qt's Wayland plugin is missing.
#   wayland.sh <path to fendrel>
set -u
program=$1
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null \
  || { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }
# weston is the window manager here, nested in the display.
x_session_wm=none
source "$(dirname "$0")/../support/x_session.sh" wayland-test weston weston-debug xdotool
source "$(dirname "$0")/main_window_session.sh"
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
unset XDG_ACTIVATION_TOKEN

# No panel, no lock, no animations: windows are where the scene graph says at once.
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
EOF
weston --backend=x11-backend.so --width=900 --height=700 --use-pixman --debug \
  --socket="$WAYLAND_DISPLAY" -c "$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || { echo "FAIL: weston did not start"; cat "$work/weston.log"; exit 1; }
# weston's output is the only window on the X display, at its top left corner.
sleep 1

make_office

# The program's top-level windows, topmost first: "x1 y1 x2 y2 app-id 'title'".
windows() {
  timeout 2 weston-debug scene-graph 2>/dev/null | awk '
    /role xdg_toplevel,/ {
      line = $0
      sub(/.*top-level window /, "", line); sub(/, 0x[0-9a-f]+\):$/, "", line)
      app = line; sub(/.* of /, "", app); title = line; sub(/ of [^ ]*$/, "", title)
      want = 1; next
    }
    want && /position:/ {
      gsub(/[(),>-]/, " "); print $2, $3, $4, $5, app, title; want = 0
    }'
}

# Waits for a window whose title matches; prints its line.
window_named() {
  local found=""
  for _ in $(seq 50); do
    found=$(windows | grep -E -- "^[0-9 -]+ [^ ]+ '$1'\$" | head -1)
    [[ -n $found ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# The main window's frame: the program's own title bar, 28 pixels high across
# the top, with no border; its close box is the 28-pixel square at the right end.
bar=28
main_x=0 main_y=0 main_x2=0
take_main() { read -r main_x main_y main_x2 _ < <(echo "$1"); }
# Releases the left button at a place in the main window's client area (pixels).
press() { xdotool mousemove $((main_x + $1)) $((main_y + bar + $2)) click 1; }

own_title=' Tarvo Quillet'
open_nothing() { :; }
open_listing() {
  press 417 279 # Itemize on the totals panel
  window_named "$own_title" >/dev/null
}

# Where it lands is weston's choice: a window that covers the close box is
# first dragged below it (Super and the left button move a window in weston).
close_box() {
  local x=$((main_x2 - bar / 2)) y=$((main_y + bar / 2)) x1 y1 x2 y2 rest
  while read -r x1 y1 x2 y2 rest; do
    [[ $rest == *"Tarvo Quillet v"* ]] && break
    if ((x >= x1 && x < x2 && y >= y1 && y < y2)); then
      xdotool mousemove $(((x1 + x2) / 2)) $((y1 + 15)) keydown super mousedown 1 \
        mousemove $(((x1 + x2) / 2)) $((y + 60)) mouseup 1 keyup super
      sleep 0.3
    fi
  done < <(windows)
  xdotool mousemove "$x" "$y" click 1
}

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Starts the first copy; sets $pid and the main window's place.
start_first() {
  "$program" >"$work/out" 2>&1 &
  pid=$!
  pids+=($pid)
  local main
  main=$(window_named "$own_title v.*") || return 1
  take_main "$main"
  sleep 0.5
}

# Waits up to 5 seconds for the first copy to end; sets $code to its exit
# code, or to "running".
wait_for_end() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    code=running
    return
  fi
  wait "$pid"
  code=$?
}

# The identity the compositor sees, and a second start.
if ! start_first; then
  fail "identity: no main window"
else
  main=$(windows | grep -F "' Tarvo Quillet v" | head -1)
  if [[ $main != *" fendrel ' Tarvo Quillet v"* ]]; then
    fail "identity: the main window is not titled and named as expected: $main"
  else
    echo "ok   identity"
  fi
  started=$(date +%s%N)
  XDG_ACTIVATION_TOKEN=test-token timeout 10 "$program" >"$work/second" 2>&1
  code=$?
  took=$((($(date +%s%N) - started) / 1000000))
  if [[ $code -ne 0 ]]; then
    fail "second start: ended with $code"
    cat "$work/second"
  elif ((took > 5000)); then
    fail "second start: took $took ms"
  elif ! kill -0 "$pid" 2>/dev/null; then
    fail "second start: the first copy ended"
  elif [[ $(windows | grep -c -F "' Tarvo Quillet v") -ne 1 ]]; then
    fail "second start: not one main window"
    windows
  else
    echo "ok   second start ($took ms)"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
fi

for opening in open_nothing open_listing open_pick_list open_delete_question open_message; do
  if ! start_first; then
    fail "$opening: no main window"
    continue
  fi
  before=$(snapshot)
  if ! "$opening"; then
    fail "$opening: the window did not open"
    kill "$pid"
    wait "$pid" 2>/dev/null
    continue
  fi
  sleep 0.3
  close_box
  wait_for_end
  if [[ $code == running ]]; then
    fail "$opening: the program still runs 5 seconds after its close box was clicked"
  elif [[ $code -ne 0 ]]; then
    fail "$opening: the program ended with $code"
    cat "$work/out"
  elif [[ $(snapshot) != "$before" ]]; then
    fail "$opening: a data file changed"
    diff <(echo "$before") <(snapshot)
  else
    echo "ok   $opening/close_box"
  fi
done
# Maximizing a window of one size. Where Qt draws the title bar, its maximize
# button is the second from the right, 40 pixels in from the right edge; a
# double click on a title bar commonly maximizes too. The program's own bar
# does neither.
title_bar_clicks() {
  xdotool mousemove $(($3 - 40)) $(($2 + 15)) click 1 sleep 0.6 \
    mousemove $(((${1} + ${3}) / 2)) $(($2 + 10)) click --repeat 2 --delay 80 1
}
# weston maximizes the window with the keyboard focus on Super+Shift+M.
maximize_keys() { xdotool mousemove $(((${1} + ${3}) / 2)) $(($2 + 10)) click 1 key super+shift+m; }
# The program's requests to the compositor, so that a maximize it asks for is
# seen even when it is undone at once.
export WAYLAND_DEBUG=client
for opening in open_nothing open_listing open_pick_list open_delete_question open_message; do
  for way in title_bar_clicks maximize_keys; do
    if ! start_first; then
      fail "$opening/$way: no main window"
      continue
    fi
    if ! "$opening"; then
      fail "$opening/$way: the window did not open"
    else
      sleep 0.3
      target=$(windows | head -1)
      read -r x1 y1 x2 y2 _ < <(echo "$target")
      "$way" "$x1" "$y1" "$x2"
      sleep 0.5
      # Moving over the main window's controls changes the quick help, so
      # the program draws a new frame.
      xdotool mousemove $((main_x + 100)) $((main_y + 150)) sleep 0.2 \
        mousemove $((main_x + 400)) $((main_y + 300)) sleep 0.2 mousemove $((main_x + 200)) $((main_y + 100))
      sleep 1
      after=$(windows | head -1)
      read -r a1 b1 a2 b2 _ < <(echo "$after")
      if ! kill -0 "$pid" 2>/dev/null; then
        fail "$opening/$way: the program ended"
        grep -v '^\[' "$work/out"
      elif grep -q '[.]set_maximized(' "$work/out"; then
        fail "$opening/$way: the program asked to be maximized"
      elif [[ -z $after ]] || ((a2 - a1 != x2 - x1 || b2 - b1 != y2 - y1)); then
        fail "$opening/$way: the window's size changed: $target -> $after"
      else
        echo "ok   $opening/$way"
      fi
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
done
[[ $failures -eq 0 ]]
