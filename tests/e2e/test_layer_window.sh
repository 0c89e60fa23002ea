# The X11 backend under a bare X server: class, title, size, painted pixels,
# clicks, wheel, the minimum size and closing by SIGTERM.
source "$(dirname "$0")/lib.sh"

TITLE="MarbelquistClock - Time Studio"
e2e_start_x 1920x1080
e2e_start "$E2E_PROBE" --size 1210 850
id="$(e2e_wait_window "$TITLE")"
e2e_wait_line '^PAINT 1194 811$'

xprop -id "$id" WM_CLASS | grep -q '"MarbelquistClockWindow"' ||
  e2e_fail "WM_CLASS: $(xprop -id "$id" WM_CLASS)"
xprop -id "$id" _NET_WM_NAME | grep -qF "\"$TITLE\"" || e2e_fail "title: $(xprop -id "$id" _NET_WM_NAME)"
e2e_pass "class and title"

e2e_geometry "$id"
[[ "$E2E_W" == 1194 && "$E2E_H" == 811 ]] || e2e_fail "client is ${E2E_W}x${E2E_H}"
e2e_pass "1194 x 811 client for a 1210 x 850 window"

shot="$E2E_TMP/shot.png"
e2e_screenshot "$shot"
background="$(e2e_pixel "$shot" $((E2E_X + 10)) $((E2E_Y + 10)))"
square="$(e2e_pixel "$shot" $((E2E_X + 150)) $((E2E_Y + 150)))"
edge="$(e2e_pixel "$shot" $((E2E_X + 200)) $((E2E_Y + 200)))"
[[ "$background" == 14283c ]] || e2e_fail "background pixel is $background"
[[ "$square" == fa0a78 ]] || e2e_fail "square pixel is $square"
[[ "$edge" == 14283c ]] || e2e_fail "pixel right below the square is $edge"
e2e_pass "screenshot pixels equal the painted colours"

e2e_click "$id" 300 200
e2e_wait_line '^CLICK 300 200$'
e2e_click "$id" 17 5
e2e_wait_line '^CLICK 17 5$'
e2e_pass "clicks arrive at their client coordinates"

e2e_click "$id" 400 400 4
e2e_wait_line '^WHEEL 120$'
xdotool click 5
e2e_wait_line '^WHEEL -120$'
xdotool click 6
xdotool click 7
xdotool click 4
for ((i = 0; i < 50; i++)); do
  [[ "$(e2e_count '^WHEEL')" -ge 3 ]] && break
  sleep 0.1
done
[[ "$(grep '^WHEEL' "$E2E_OUT" | tr '\n' ' ')" == "WHEEL 120 WHEEL -120 WHEEL 120 " ]] ||
  e2e_fail "wheel lines: $(grep '^WHEEL' "$E2E_OUT" | tr '\n' ' ')"
e2e_pass "wheel up and down are +120 and -120; sideways turns are no wheel message"

xdotool windowsize "$id" 500 300
e2e_wait_line '^SIZE 0 1034 711$'
sleep 0.5
e2e_geometry "$id"
[[ "$E2E_W" == 1034 && "$E2E_H" == 711 ]] || e2e_fail "after shrinking: ${E2E_W}x${E2E_H}"
xdotool windowsize "$id" 1300 900
e2e_wait_line '^SIZE 0 1300 900$'
e2e_pass "resizes keep the minimum size"

kill -TERM "$E2E_APP_PID"
e2e_wait_exit
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE after SIGTERM"
grep -q '^CLOSE$' "$E2E_OUT" || e2e_fail "SIGTERM did not arrive as WM_CLOSE"
e2e_pass "SIGTERM closes the window and the loop ends with 0"
