# What the scripts that close the main window's windows one way or another
# (close_on_x.sh, wayland.sh) share: the office they work on, its snapshot,
# and the modal windows, each opened by a click. The openers use what the
# caller defines: press X Y (a click at a place of the main window's client
# area, in pixels), window_named PATTERN (waits for a window of that title)
# and own_title (the title of the program's message boxes).

# One client with charges, one rate, and the total, in the home's data folder
# ($work/data, from x_session.sh): what a delete would change.
make_office() {
  data="$work/data/Tarvo Software/Quillet"
  mkdir -p "$data/Clients" "$data/Staff"
  printf '\xb0\x71\x0b\x00\x00\x00\x00\x00' >"$data/Tot.dat"
  printf '\xb0\x71\x0b\x00\x00\x00\x00\x00' >"$data/Clients/Acme Ltd.dat"
  printf '\x20\xa1\x07\x00\x00\x00\x00\x00' >"$data/Staff/Smith.dat"
}

# Every name, kind, size, time and content under the data folder.
snapshot() {
  (cd "$data" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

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
