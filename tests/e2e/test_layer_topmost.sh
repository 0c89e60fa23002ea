# With a window manager: the topmost band set by SetWindowPos shows as
# _NET_WM_STATE_ABOVE and goes again with HWND_NOTOPMOST; minimise and
# restore arrive as WM_SIZE; a box over a topmost owner is above as well.
source "$(dirname "$0")/lib.sh"

TITLE="MarbelquistClock - Time Studio"
e2e_start_x 1920x1080
e2e_start_wm
e2e_start "$E2E_PROBE" --topmost-on-click
id="$(e2e_wait_window "$TITLE")"
e2e_wait_line '^READY$'
sleep 0.5

above() { xprop -id "$id" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE'; }
wait_above() {   # wait_above yes|no
  local i
  for ((i = 0; i < 50; i++)); do
    if [[ "$1" == yes ]] && above; then return 0; fi
    if [[ "$1" == no ]] && ! above; then return 0; fi
    sleep 0.1
  done
  e2e_fail "_NET_WM_STATE is '$(xprop -id "$id" _NET_WM_STATE)', expected above=$1"
}

above && e2e_fail "the window starts above the others"
e2e_geometry "$id"
before="$E2E_X $E2E_Y $E2E_W $E2E_H"

e2e_click "$id" 300 300
e2e_wait_line '^TOPMOST 1$'
wait_above yes
e2e_pass "HWND_TOPMOST sets _NET_WM_STATE_ABOVE"

e2e_click "$id" 300 300
e2e_wait_line '^TOPMOST 0$'
wait_above no
e2e_pass "HWND_NOTOPMOST clears it"

e2e_geometry "$id"
[[ "$E2E_X $E2E_Y $E2E_W $E2E_H" == "$before" ]] ||
  e2e_fail "the window moved or resized: $before -> $E2E_X $E2E_Y $E2E_W $E2E_H"
e2e_pass "position and size untouched"

restored="$(e2e_count '^SIZE 0 1194 811$')"
xdotool windowminimize "$id"
e2e_wait_line '^SIZE 1 0 0$'
xdotool windowactivate "$id" 2>/dev/null || true
e2e_wait_more '^SIZE 0 1194 811$' "$restored"
e2e_pass "minimise gives WM_SIZE(SIZE_MINIMIZED, 0, 0), restore the size again"

kill -TERM "$E2E_APP_PID"
e2e_wait_exit
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE"

# A box opened by a topmost owner is above the others too.
e2e_start "$E2E_PROBE" --topmost-on-click --box-on-click
id="$(e2e_wait_window "$TITLE")"
e2e_wait_line '^READY$'
sleep 0.5
e2e_click "$id" 300 300
e2e_wait_line '^BOX OPEN$'
box="$(e2e_wait_window "Probe Caption")"
for ((i = 0; i < 50; i++)); do
  xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && break
  sleep 0.1
done
xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
  e2e_fail "box state: $(xprop -id "$box" _NET_WM_STATE)"
e2e_key "$box" Return
e2e_wait_line '^BOX CLOSED 1'
e2e_pass "a box over a topmost owner stays above it"
kill -TERM "$E2E_APP_PID"
e2e_wait_exit
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE"
