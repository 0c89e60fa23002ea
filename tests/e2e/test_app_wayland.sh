# The clock on Wayland, with no X display of its own: under weston (nested in
# a private Xvfb, pixman renderer) and SDL's wayland driver, the window
# shows the dashboard and keeps presenting once a second, and SIGTERM ends
# the clock with 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

command -v weston >/dev/null || e2e_fail "weston is not installed (scripts/setup installs it)"

e2e_start_x 1600x1000
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
SOCKET=mq-wayland
# --debug: the screenshooter protocol, which weston offers only then.
weston --backend=x11-backend.so --width=1400 --height=950 --use-pixman --socket="$SOCKET" \
  --idle-time=0 --debug >"$E2E_TMP/weston.log" 2>&1 &
WESTON=$!
E2E_PIDS+=("$WESTON")
for ((i = 0; i < 100; i++)); do
  [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && break
  sleep 0.1
done
[[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] || e2e_fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"
sleep 1 # its shell client

e2e_start env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland MARBELQUIST_TRACE=1 \
  "$MQ_APP"
presents() { grep -c 'marbelquist-trace present' "$E2E_TMP/app.err" || true; }
for ((i = 0; i < 100; i++)); do
  (($(presents) >= 2)) && break
  kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the clock ended: $(tail -n 5 "$E2E_TMP/app.err")"
  sleep 0.1
done
(($(presents) >= 2)) || e2e_fail "no frame presented on Wayland in 10 s"
before=$(presents)
sleep 2.2
(($(presents) >= before + 2)) || e2e_fail "the clock stopped presenting ($before, then $(presents))"
e2e_pass "the clock presents on Wayland, once a second at rest"

# What the compositor shows: the app's background, sidebar and accent.
shots="$E2E_TMP/shots"
mkdir "$shots"
(cd "$shots" && WAYLAND_DISPLAY="$SOCKET" weston-screenshooter) >/dev/null 2>&1 ||
  e2e_fail "weston-screenshooter failed"
shot="$(ls "$shots"/*.png 2>/dev/null | head -n1)"
[[ -n "$shot" ]] || e2e_fail "no screenshot"
mkdir -p "$MQ_SHOTS"
cp "$shot" "$MQ_SHOTS/wayland-dashboard.png"
count() { # count FILE RRGGBB: how many pixels have that colour
  convert "$1" -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:mean*w*h]' info: |
    cut -d. -f1
}
background=$(count "$shot" "$C_APP_BG")
sidebar=$(count "$shot" "$C_SIDEBAR")
accent=$(count "$shot" "$C_ACCENT")
echo "  background $background, sidebar $sidebar, accent $accent pixels"
# The client is 1194 x 811: the sidebar alone is 215 x 811 less its entries.
((sidebar > 100000)) || e2e_fail "no sidebar on the screen (see $shot)"
((background > 50000)) || e2e_fail "no app background on the screen (see $shot)"
((accent > 500)) || e2e_fail "no accent on the screen (see $shot)"
e2e_pass "weston shows the dashboard"

kill -TERM "$E2E_APP_PID"
e2e_wait_exit 20
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE after SIGTERM"
e2e_pass "SIGTERM ends the clock with 0"

# weston's own clients end with it.
kill "$WESTON" 2>/dev/null || true
wait "$WESTON" 2>/dev/null || true
for ((i = 0; i < 50; i++)); do
  pgrep -f "weston-(desktop-shell|keyboard)" -u "$(id -u)" >/dev/null || break
  sleep 0.1
done
