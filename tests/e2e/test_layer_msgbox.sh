# Message boxes on the X11 backend: Enter, Space, Escape and the OK button
# close them; meanwhile the owner takes no clicks or wheel but keeps ticking;
# a key still held from an earlier box does not close the next; SIGTERM
# still ends the program while a box is open.
source "$(dirname "$0")/lib.sh"

TITLE="MarbelquistClock - Time Studio"
BOX="Probe Caption"
e2e_start_x 1920x1080
e2e_start "$E2E_PROBE" --box-on-click
owner="$(e2e_wait_window "$TITLE")"
e2e_wait_line '^READY$'

# open_box N: the N-th box opened by a click on the owner; sets box.
open_box() {
  e2e_click "$owner" 600 500
  e2e_wait_more '^BOX OPEN$' $(($1 - 1))
  box="$(e2e_wait_window "$BOX")"
  sleep 0.5
}

# closed N: the N-th box closed, returning IDOK, after ticks went on inside it.
closed() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ "$(e2e_count '^BOX CLOSED')" -ge "$1" ]] && break
    sleep 0.1
  done
  local line
  line="$(grep '^BOX CLOSED' "$E2E_OUT" | sed -n "${1}p")"
  [[ -n "$line" ]] || e2e_fail "box $1 did not close"
  [[ "$line" =~ ^BOX\ CLOSED\ 1\ ticks\ ([0-9]+)$ ]] || e2e_fail "box $1: '$line'"
  ((BASH_REMATCH[1] > 0)) || e2e_fail "box $1: no WM_TIMER reached the owner while open"
  e2e_wait_gone "$BOX"
}

open_box 1
# A dialog that belongs to its owner.
box_props="$(xprop -id "$box" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE)"
grep -qF "window id # $(printf '0x%x' "$owner")" <<<"$box_props" || e2e_fail "box: $box_props"
grep -qF "_NET_WM_WINDOW_TYPE_DIALOG" <<<"$box_props" || e2e_fail "box: $box_props"
e2e_pass "the box is a dialog, transient for its owner"
clicks="$(e2e_count '^CLICK')"
e2e_click "$owner" 50 50
xdotool click 4
sleep 0.5
[[ "$(e2e_count '^CLICK')" == "$clicks" ]] || e2e_fail "the owner took a click under the box"
[[ "$(e2e_count '^WHEEL')" == 0 ]] || e2e_fail "the owner took the wheel under the box"
e2e_pass "the owner takes no click or wheel while the box is open"
e2e_key "$box" Return
closed 1
e2e_pass "Enter closes the box and it returns IDOK"

open_box 2
e2e_key "$box" Escape
closed 2
e2e_pass "Escape closes the box"

open_box 3
e2e_key "$box" space
closed 3
e2e_pass "Space closes the box"

open_box 4
e2e_geometry "$box"
e2e_click "$box" $((E2E_W - 56)) $((E2E_H - 25))
closed 4
e2e_pass "the OK button closes the box"

e2e_click "$owner" 70 70
e2e_wait_line '^CLICK 70 70$'
e2e_pass "the owner takes clicks again"

# A key sent straight to the box leaves it held in the server, which replays
# the press to the next window that takes the focus: that box must stay open.
open_box 5
xdotool key --window "$box" Return
closed 5
open_box 6
sleep 1
[[ "$(e2e_count '^BOX CLOSED')" == 5 ]] || e2e_fail "a key held from the last box closed the next one"
e2e_key "$box" Return
closed 6
e2e_pass "a key still held from an earlier box does not close the next"

open_box 7
kill -TERM "$E2E_APP_PID"
e2e_wait_exit
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE after SIGTERM inside a box"
e2e_pass "SIGTERM inside a box ends the program with 0"
