# Sourced by the tests that run the real program under a window manager:
# checks the tools, then starts a private Xvfb display (it picks a free display
# itself and writes its number once it listens) with openbox, in a fresh
# temporary home, data home and runtime folder, and removes them on exit.
# Exits 77 (skipped) when a tool is missing.
#   source x_session.sh <work-folder prefix> <tool>...
# With x_session_wm=none set before, no window manager is started (for a test
# that runs its own, a nested compositor say).
# Leaves $work (the temporary folder) and $pids (add the programs you start).
x_session_prefix=$1
shift
x_session_wm=${x_session_wm:-openbox}
x_session_tools=(Xvfb)
[[ $x_session_wm == none ]] || x_session_tools+=(openbox xprop)
for tool in "${x_session_tools[@]}" "$@"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "/tmp/$x_session_prefix.XXXXXX")
mkdir -p "$work/data" "$work/run" "$work/home"
chmod 700 "$work/run"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
if [[ $x_session_wm != none ]]; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # The window manager is up once it has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
