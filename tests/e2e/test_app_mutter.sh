# The clock on mutter 43 (GNOME's compositor), nested in a private Xvfb with
# a 1400 x 1000 output: mutter offers no xdg-decoration, so the title bar is
# libdecor's; the window opens at its normal size, a 1194 x 811 buffer;
# every navigation entry works; with the wall clock frozen each page after a
# partial repaint is pixel for pixel what a full replay shows; SIGTERM ends
# the clock with 0, a killed compositor with 1 and one line. The desktop's
# scale changed while the clock runs (mutter's DisplayConfig over D-Bus,
# as GNOME's settings do it): the clock keeps its logical size (or takes
# the one mutter asks for) and draws a buffer at the new scale.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"
source "$(dirname "$0")/compositor.sh"

command -v mutter >/dev/null || e2e_fail "mutter is not installed (scripts/setup installs it)"

# mutter 43 takes the client area for libdecor's frame surface (whose
# input region leaves it out) until libdecor has drawn the frame a few
# times, as it does each time the pointer comes onto the frame.
wake_frame() {
  local i
  cw_origin
  for i in 1 2 3; do
    xdotool mousemove $((WX - 8)) $((WY + 100))
    sleep 0.3
    xdotool mousemove $((OUT_W - 1)) $((OUT_H - 1))
    sleep 0.3
  done
}
CW_BEFORE_INPUT=wake_frame

e2e_start_x 3000x2100
RUNS=0
# start_mutter [WxH]: mutter with one output (1400 x 1000 unless given) at
# scale 1, no Xwayland.
start_mutter() {
  S=1
  RUNS=$((RUNS + 1))
  SOCKET="mq-mutter-$RUNS"
  OUT_W="${1:-1400x1000}" OUT_H="${OUT_W#*x}" OUT_W="${OUT_W%x*}"
  MUTTER_DEBUG_DUMMY_MODE_SPECS="${OUT_W}x$OUT_H" mutter --nested --wayland --no-x11 \
    --wayland-display "$SOCKET" >"$E2E_TMP/compositor-$SOCKET.log" 2>&1 &
  COMPOSITOR=$!
  E2E_PIDS+=("$COMPOSITOR")
  cw_wait_socket
}

start_mutter
cw_launch "${FAKE_ENV[@]}" WAYLAND_DEBUG=1
cw_still "opened" >/dev/null
expect_buffer "$CLIENT_W" "$CLIENT_H"
# libdecor's frame: subsurfaces of the clock's own, a bar above the client area.
grep -q 'wl_subcompositor@[0-9]*.get_subsurface' "$CW_ERR" || e2e_fail "no libdecor title bar"
cw_screen "$MQ_SHOTS/mutter-screen.png"
cw_origin
bar="$(e2e_pixel "$MQ_SHOTS/mutter-screen.png" $((WX + 300)) $((WY - 10)))"
[[ "$bar" != "$C_APP_BG" ]] || e2e_fail "no title bar above the client area (see $MQ_SHOTS/mutter-screen.png)"
e2e_pass "opens with a 1194 x 811 buffer under libdecor's title bar"
page_shots "nav"
cp "$MQ_SHOTS/nav-page0.png" "$MQ_SHOTS/mutter-dashboard.png"
e2e_pass "every navigation entry shows its page"
kill -TERM "$CW_PID"
cw_wait_exit

against_full_replay "nav"
sigterm_and_lost

# set_scale S: the output's scale, as GNOME's display settings set it.
set_scale() {
  gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
    --object-path /org/gnome/Mutter/DisplayConfig \
    --method org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$(monitors_serial)" 1 \
    "[(0, 0, $1, 0, true, [('$(monitor_connector)', '${OUT_W}x$OUT_H@60.000', @a{sv} {})])]" \
    "@a{sv} {}" >/dev/null || e2e_fail "mutter refused scale $1"
  S="$1"
}
display_state() {
  gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
    --object-path /org/gnome/Mutter/DisplayConfig --method org.gnome.Mutter.DisplayConfig.GetCurrentState
}
monitors_serial() { display_state | grep -Eo '^\(uint32 [0-9]+' | grep -Eo '[0-9]+$'; }
monitor_connector() { display_state | grep -Eo "\(\('[^']+'" | head -n1 | tr -d "(')"; }

start_mutter 2800x2000
cw_launch "${FAKE_ENV[@]}" WAYLAND_DEBUG=1
cw_still "rescale-at-1" >/dev/null
expect_buffer "$CLIENT_W" "$CLIENT_H"
set_scale 2
# mutter may keep the window's size on the screen when the scale changes,
# asking the clock for half its logical size (the minimum holds it at
# 1034 x 711): the size is the compositor's to choose, the scale must be the
# new one.
for ((i = 0; i < 100; i++)); do
  grep -q 'wl_surface@[0-9]*.set_buffer_scale(2)' "$CW_ERR" && break
  sleep 0.1
done
grep -q 'wl_surface@[0-9]*.set_buffer_scale(2)' "$CW_ERR" || e2e_fail "the clock's surface was not told scale 2"
sleep 2 # any configure that follows
size="$(grep -Eo 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]{4}, [0-9]{4}, [0-9]+, 1\)' "$CW_ERR" |
  tail -n1 | awk -F', ' '{print $3, $4}')"
read -r dw dh <<<"$size"
((dw % 2 == 0 && dh % 2 == 0 && dw >= 2068 && dh >= 1422)) ||
  e2e_fail "after the change to scale 2 the buffer is $dw x $dh"
w=$((dw / 2)) h=$((dh / 2))
# The logical size is the one the clock had, or the one mutter asked for.
asked="$(grep -Eo 'xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+' "$CW_ERR" | tail -n1 | grep -Eo '[0-9]+, [0-9]+$')"
[[ "$w x $h" == "1194 x 811" || "$w, $((h + 24))" == "$asked" ]] ||
  e2e_fail "after the change to scale 2 the clock is $w x $h logical; mutter asked for $asked (with its title bar)"
# Nested mutter shows a scale-2 output on its X window at half size, so the
# screen is no record of the buffer's pixels: the buffer's size and scale are.
rescaled="$(S=1 cw_shot "rescaled-to-2" "$w" "$h")"
e2e_pass "the desktop's scale changed to 2 while the clock ran: $w x $h logical, a $dw x $dh buffer at buffer scale 2"
cp "$rescaled" "$MQ_SHOTS/mutter-rescaled-to-2.png"
kill -TERM "$CW_PID"
cw_wait_exit
cw_stop
