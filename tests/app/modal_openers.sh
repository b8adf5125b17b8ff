# The main window's modal windows, each opened by a click, for the scripts
# that close them one way or another (close_on_x.sh, wayland.sh). The caller
# defines press X Y (a click at a place of the main window's client area, in
# pixels), window_named PATTERN (waits for a window of that title) and
# own_title (the title of the program's message boxes).

open_pick_list() {
  press 105 77 # Select on the client panel
  window_named 'Please choose\.\.\.' >/dev/null
}
open_delete_question() {
  open_pick_list || return 1
  xdotool key Down Return # the first client
  sleep 0.3
  press 171 77 # Delete on the client panel
  window_named "$own_title" >/dev/null
}
open_message() {
  press 309 273 # Save with no client picked
  window_named "$own_title" >/dev/null
}
