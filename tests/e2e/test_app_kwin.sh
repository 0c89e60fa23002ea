# The clock on KWin 5.27, nested in a private Xvfb, at output scales 1,
# 1.25, 1.5 and 2 (a fractional scale through wp_fractional_scale_v1 and a
# viewport): the window opens at its normal size, a buffer of
# round(1194 s) x round(811 s) shown at 1194 x 811, under KWin's own title
# bar; every navigation entry works; at 1.25 and 1.5, with the wall clock
# frozen, each page after a partial repaint is pixel for pixel what a full
# replay shows; at 1.25 a maximise fills the output with the picture, no
# black left; with DISPLAY offered too the clock is a Wayland client, and
# MARBELQUIST_BACKEND=x11 makes it an X client; SIGTERM ends it with 0, a
# killed compositor with 1 and one line.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"
source "$(dirname "$0")/compositor.sh"

command -v kwin_wayland >/dev/null || e2e_fail "kwin_wayland is not installed (scripts/setup installs it)"
# A container refuses the binary's file capability: a plain copy runs. KWin
# takes its own Qt platform only when its file is called kwin_wayland.
mkdir "$E2E_TMP/kwin"
cp /usr/bin/kwin_wayland "$E2E_TMP/kwin/kwin_wayland"

e2e_start_x 3000x2000
RUNS=0
# start_kwin SCALE: a 1400 x 1000 logical output at SCALE, on a socket of its own.
start_kwin() {
  S="$1"
  RUNS=$((RUNS + 1))
  SOCKET="mq-kwin-$RUNS"
  OUT_W="$(dev 1400)" OUT_H="$(dev 1000)"
  # KWin reads its settings from the home folder: a fresh one each time.
  mkdir -p "$E2E_TMP/home-$RUNS"
  HOME="$E2E_TMP/home-$RUNS" "$E2E_TMP/kwin/kwin_wayland" --x11-display "$DISPLAY" \
    --width 1400 --height 1000 --scale "$S" --socket "$SOCKET" \
    >"$E2E_TMP/compositor-$SOCKET.log" 2>&1 &
  COMPOSITOR=$!
  E2E_PIDS+=("$COMPOSITOR")
  cw_wait_socket
}

# The title bar is KWin's: the decoration is server-side, and above the
# client area is Breeze's bar, not the clock's background.
expect_server_title_bar() {
  grep -q 'zxdg_toplevel_decoration_v1@[0-9]*.configure(2)' "$CW_ERR" ||
    e2e_fail "scale $S: KWin did not take the decoration"
  ! grep -q 'wl_subcompositor@[0-9]*.get_subsurface' "$CW_ERR" ||
    e2e_fail "scale $S: the clock drew a title bar of its own"
  local screen="$E2E_TMP/title.png" bar
  cw_screen "$screen"
  cw_origin
  bar="$(e2e_pixel "$screen" $((WX + $(dev 300))) $((WY - $(dev 10))))"
  [[ "$bar" != "$C_APP_BG" && "$bar" != 000000 ]] ||
    e2e_fail "scale $S: no title bar above the client area (pixel $bar, see $screen)"
}

# maximise: the clock maximised by a double click on KWin's title bar fills
# the output below it: a buffer of the whole work area and no black on the
# screen.
maximise() {
  local screen="$MQ_SHOTS/scale$S-maximised.png" size w h black
  cw_launch WAYLAND_DEBUG=1
  cw_shot "scale$S-before-maximise" >/dev/null
  xdotool mousemove $((WX + $(dev 600))) $((WY - $(dev 12)))
  sleep 0.3
  xdotool click --repeat 2 --delay 80 1
  for ((i = 0; i < 100; i++)); do
    size="$(grep -Eo 'xdg_toplevel@[0-9]+\.configure\(1400, [0-9]+' "$CW_ERR" | tail -n1 || true)"
    [[ -n "$size" ]] && break
    sleep 0.1
  done
  [[ -n "$size" ]] || e2e_fail "scale $S: no maximised configure came"
  w=1400 h="${size##*, }"
  sleep 1
  expect_buffer "$w" "$h"
  cw_screen "$screen"
  black="$(convert "$screen" -fill white +opaque black -negate \
    -format '%[fx:mean*w*h]' info: | cut -d. -f1)"
  ((black == 0)) || e2e_fail "scale $S: $black black pixels on the maximised screen (see $screen)"
  e2e_pass "scale $S: maximised to $w x $h logical, a $(dev "$w") x $(dev "$h") buffer, no black on the output"
  kill -TERM "$CW_PID"
  cw_wait_exit
}

# both_displays: DISPLAY and WAYLAND_DISPLAY offered: a Wayland client,
# no X window; MARBELQUIST_BACKEND=x11: an X window on the X server.
both_displays() {
  env DISPLAY="$DISPLAY" WAYLAND_DISPLAY="$SOCKET" WAYLAND_DEBUG=1 "$MQ_APP" \
    >/dev/null 2>"$CW_ERR" &
  CW_PID=$!
  E2E_PIDS+=("$CW_PID")
  cw_shot "both-displays" >/dev/null
  grep -q 'xdg_toplevel@[0-9]*.set_app_id' "$CW_ERR" || e2e_fail "with both displays: no xdg_toplevel"
  ! xdotool search --name "^$MQ_TITLE\$" >/dev/null 2>&1 ||
    e2e_fail "with both displays the clock opened an X window"
  kill -TERM "$CW_PID"
  cw_wait_exit
  e2e_pass "with DISPLAY and WAYLAND_DISPLAY the clock is a Wayland client and opens no X window"
  mq_launch WAYLAND_DISPLAY="$SOCKET" MARBELQUIST_BACKEND=x11
  mq_close_by_signal
  e2e_pass "with MARBELQUIST_BACKEND=x11 it is an X client"
}

for scale in 1 1.25 1.5 2; do
  start_kwin "$scale"
  cw_launch "${FAKE_ENV[@]}" WAYLAND_DEBUG=1
  shot="$(cw_still "scale$S-opened")"
  expect_buffer "$CLIENT_W" "$CLIENT_H"
  expect_server_title_bar
  e2e_pass "scale $S: opens with a $(dev $CLIENT_W) x $(dev $CLIENT_H) buffer at 1194 x 811 under KWin's title bar"
  page_shots "scale$S-nav"
  e2e_pass "scale $S: every navigation entry shows its page"
  cp "$MQ_SHOTS/scale$S-nav-page0.png" "$MQ_SHOTS/kwin-scale$S-dashboard.png"
  cw_screen "$MQ_SHOTS/kwin-scale$S-screen.png"
  kill -TERM "$CW_PID"
  cw_wait_exit
  case "$S" in
    1.25)
      against_full_replay "scale$S-nav"
      maximise
      ;;
    1.5) against_full_replay "scale$S-nav" ;;
    1) both_displays ;;
  esac
  sigterm_and_lost
done
