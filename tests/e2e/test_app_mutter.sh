# The clock on mutter 43 (GNOME's compositor), nested in a private Xvfb with
# a 1400 x 1000 output: mutter offers no xdg-decoration, so the title bar is
# libdecor's; the window opens at its normal size, a 1194 x 811 buffer;
# every navigation entry works; with the wall clock frozen each page after a
# partial repaint is pixel for pixel what a full replay shows; SIGTERM ends
# the clock with 0, a killed compositor with 1 and one line.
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

e2e_start_x 1600x1200
RUNS=0
# start_mutter: mutter with one 1400 x 1000 output at scale 1, no Xwayland.
start_mutter() {
  S=1
  RUNS=$((RUNS + 1))
  SOCKET="mq-mutter-$RUNS"
  OUT_W=1400 OUT_H=1000
  MUTTER_DEBUG_DUMMY_MODE_SPECS=1400x1000 mutter --nested --wayland --no-x11 \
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
