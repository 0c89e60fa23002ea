#!/usr/bin/env bash
# The real program under Xvfb: the window opens with its title and start size,
# the frame is on screen, a sidebar click selects a page, the window cannot be
# made smaller than its minimum, and a termination request closes it with 0.
source "$(dirname "$0")/lib.sh"

APP="$MQ_BIN_DIR/marbelquist-clock"
TITLE="MarbelquistClock - Time Studio"
[[ -x "$APP" ]] || e2e_fail "no program at $APP"

e2e_start_x 1920x1080
e2e_start "$APP"
id="$(e2e_wait_window "$TITLE")"
e2e_pass "window '$TITLE' is shown"

e2e_geometry "$id"
[[ "$E2E_W" == 1194 && "$E2E_H" == 811 ]] || e2e_fail "client is ${E2E_W}x${E2E_H}, not 1194x811"
e2e_pass "client area 1194x811"

# expect_pixels SHOT NAME X Y RRGGBB ...: client pixels of the window against colours.
expect_pixels() {
  local shot="$1" name x y want got
  shift
  while (($# >= 4)); do
    name="$1" x="$2" y="$3" want="$4"
    shift 4
    got="$(e2e_pixel "$shot" $((E2E_X + x)) $((E2E_Y + y)))"
    [[ "$got" == "$want" ]] || e2e_fail "$name at ($x, $y) is $got, expected $want"
  done
}

sleep 1
e2e_screenshot "$E2E_TMP/start.png"
expect_pixels "$E2E_TMP/start.png" \
  "accent strip" 100 2 d0762b \
  "sidebar" 100 600 151920 \
  "background" 230 300 101319 \
  "selected entry panel" 190 143 272d38 \
  "selected entry marker" 15 143 d0762b \
  "unselected entry" 190 200 151920
e2e_pass "frame and dashboard entry drawn"

# The second entry spans y 178 to 221; its right edge x 201 is outside it.
e2e_click "$id" 201 200
sleep 0.5
e2e_screenshot "$E2E_TMP/edge.png"
expect_pixels "$E2E_TMP/edge.png" "dashboard entry panel" 190 143 272d38
e2e_pass "a click on an entry's right edge selects nothing"

e2e_click "$id" 190 200
sleep 0.5
e2e_screenshot "$E2E_TMP/world.png"
expect_pixels "$E2E_TMP/world.png" \
  "world clocks entry panel" 190 200 272d38 \
  "world clocks entry marker" 15 200 d0762b \
  "dashboard entry" 190 143 151920
e2e_pass "a click on WORLD CLOCKS selects that page"

xdotool windowsize "$id" 600 400
sleep 0.5
e2e_geometry "$id"
((E2E_W >= 1034 && E2E_H >= 711)) || e2e_fail "client shrank to ${E2E_W}x${E2E_H}"
e2e_pass "client stays at least 1034x711 (${E2E_W}x${E2E_H})"

kill -TERM "$E2E_APP_PID"
e2e_wait_exit 10
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE"
e2e_pass "closed with exit code 0"
