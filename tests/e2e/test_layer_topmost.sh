# With a window manager, the topmost band set by SetWindowPos shows as
# _NET_WM_STATE_ABOVE and goes again with HWND_NOTOPMOST.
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

kill -TERM "$E2E_APP_PID"
e2e_wait_exit
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE"
