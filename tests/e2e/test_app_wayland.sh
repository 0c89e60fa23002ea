# The clock on Wayland through its own backend, under weston nested in a
# private Xvfb (pixman renderer; weston offers no xdg-decoration, so the
# title bar is libdecor's), at output scale 1 and with --scale=2.
# With the wall clock frozen: each page, after its navigation entry is
# clicked, and the alarm list, after a wheel notch, is pixel for pixel what
# the X11 backend draws at the same scale and instant on an X server of its
# own (so the two buffers keep the retained picture right, the picture is
# drawn at the scale, neither stretched nor scaled twice, and the wheel
# turns the right way); at scale 2 the header rule is two device rows. The
# title bar moves the window and its close button ends the clock with 0.
# With the real clock: frames keep coming at rest, a countdown ends in a box
# that Enter closes, SIGTERM ends the clock with 0, a killed weston with 1
# and one line, WAYLAND_DEBUG shows
# the app_id com.marbelquist.clock, and a huge XCURSOR_SIZE still gives a
# cursor.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

command -v weston >/dev/null || e2e_fail "weston is not installed (scripts/setup installs it)"
FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"

# ---- The frozen clock (as in test_app_partial_repaint.sh) ----------------------------
FT_FILE="$E2E_TMP/fake-now"
date -d "2026-12-18 10:00:00 +0100" +%s >"$FT_FILE"
FT_VARS=(TZ=Europe/Berlin FAKETIME_TIMESTAMP_FILE="$FT_FILE" FAKETIME_FMT=%s
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=("${FT_VARS[@]}" LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")

# Client rectangles and points for a 1194 x 811 client, in logical pixels.
CLIENT_W=1194 CLIENT_H=811
CD_ONE_MIN=(368 516)
CD_START=(792 605)
ALARM_M_UP=(819 287)
ALARM_ADD=(1062 296)
ALARM_LIST=(700 600)

# ---- No compositor to reach: one line, exit 1, and no word from libwayland ---------------
mkdir -m 700 "$E2E_TMP/empty"
# name|environment|the line's end
cases=(
  "nothing set|-u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY|no Wayland display"
  "no runtime dir|-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9|cannot connect to Wayland display 'wayland-9'"
  "no socket|XDG_RUNTIME_DIR=$E2E_TMP/empty WAYLAND_DISPLAY=nothere|cannot connect to Wayland display 'nothere'"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name environment line <<<"$c"
  code=0
  # shellcheck disable=SC2086 # the environment is a list of words
  env -u DISPLAY -u WAYLAND_SOCKET $environment MARBELQUIST_BACKEND=wayland timeout 10 "$MQ_APP" \
    >/dev/null 2>"$E2E_TMP/fail.err" || code=$?
  [[ "$code" == 1 ]] || e2e_fail "$name: exit code $code; stderr: $(cat "$E2E_TMP/fail.err")"
  [[ "$(cat "$E2E_TMP/fail.err")" == "marbelquist-clock: $line" ]] ||
    e2e_fail "$name: stderr says: $(cat "$E2E_TMP/fail.err")"
done
e2e_pass "with no compositor to reach the clock prints one line and exits 1"

# ---- Two X servers: the reference clock's, and the one weston shows on -----------------
e2e_start_x 3000x2000
REF_DISPLAY="$DISPLAY"
e2e_start_x 3000x2000
WL_DISPLAY="$DISPLAY"
export DISPLAY="$REF_DISPLAY" # the app.sh helpers drive the reference clock
wl() { DISPLAY="$WL_DISPLAY" "$@"; }
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

S=1 # the output scale of the weston running now
RUNS=0
# start_weston SCALE: a weston of 1400 x 950 logical pixels on the second
# server, on a socket of its own (a stopped one may leave its name behind).
start_weston() {
  local i
  S="$1"
  RUNS=$((RUNS + 1))
  SOCKET="mq-wayland-$RUNS"
  # Not through wl(): the pid must be weston's own, for the cleanup.
  DISPLAY="$WL_DISPLAY" weston --backend=x11-backend.so --width=1400 --height=950 --scale="$S" --use-pixman \
    --socket="$SOCKET" --idle-time=0 >"$E2E_TMP/weston-$RUNS.log" 2>&1 &
  WESTON=$!
  E2E_PIDS+=("$WESTON")
  for ((i = 0; i < 100; i++)); do
    [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && break
    sleep 0.1
  done
  sleep 1 # its shell client
  [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && kill -0 "$WESTON" 2>/dev/null ||
    e2e_fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston-$RUNS.log")"
  # weston's X11 backend moves its pointer by the X pointer's steps: moving
  # to the far corner and back puts the two at the same place.
  wl xdotool mousemove $((1400 * S - 1)) $((950 * S - 1))
  sleep 0.1
  wl xdotool mousemove 0 0
  sleep 0.1
}

stop_weston() {
  kill "$WESTON" 2>/dev/null || true
  wait "$WESTON" 2>/dev/null || true
}

# ---- The clock on Wayland ---------------------------------------------------------------
WL_ERR="$E2E_TMP/wayland.err"
# wl_launch ENV...: the clock on weston, with no X display to choose instead.
wl_launch() {
  env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" MARBELQUIST_BACKEND=wayland MARBELQUIST_TRACE=1 \
    "$@" "$MQ_APP" >"$E2E_TMP/wayland.out" 2>"$WL_ERR" &
  WL_PID=$!
  E2E_PIDS+=("$WL_PID")
  wl_shot launched >/dev/null
}

presents() { grep -c '^marbelquist-trace present' "$WL_ERR" || true; }

# wl_screen FILE: what weston shows (an X dump is quicker to take than import's).
wl_screen() {
  wl xwd -root -silent >"$E2E_TMP/wl-screen.xwd"
  convert "$E2E_TMP/wl-screen.xwd" -crop "$((1400 * S))x$((950 * S))+0+0" +repage "$1"
}

# wl_find FILE: the client area's top-left on weston's screen in device
# pixels (the corner of the accent strip) into $E2E_TMP/wl-origin, since
# shots are taken inside $(...); false when it is not there.
wl_find() {
  local box w x y
  box="$(convert "$1" -fill black +opaque "#$C_ACCENT" -fill white -opaque "#$C_ACCENT" \
    -trim -format '%w %X %Y' info: 2>/dev/null | tr -d +)"
  read -r w x y <<<"$box"
  ((${w:-0} >= 215 * S)) || return 1
  echo "$x $y" >"$E2E_TMP/wl-origin"
}

# wl_origin: sets WX WY from the last shot.
wl_origin() { read -r WX WY <"$E2E_TMP/wl-origin"; }

# wl_shot NAME: the clock's client area, found on the screen, with weston's
# pointer moved off it to the screen's corner; prints its file.
wl_shot() {
  local screen="$E2E_TMP/wl-screen.ppm" file seq end=$((SECONDS + 30))
  wl xdotool mousemove $((1400 * S - 1)) $((950 * S - 1))
  seq=$(($(<"$MQ_SHOTS/.seq") + 1))
  echo "$seq" >"$MQ_SHOTS/.seq"
  file="$(printf '%s/%03d-wayland-%s.png' "$MQ_SHOTS" "$seq" "$1")"
  until wl_screen "$screen" && wl_find "$screen"; do
    kill -0 "$WL_PID" 2>/dev/null || e2e_fail "the clock on Wayland ended: $(tail -n 5 "$WL_ERR")"
    ((SECONDS < end)) || e2e_fail "no clock window on weston's screen (see $screen)"
    sleep 0.2
  done
  wl_origin
  convert "$screen" -crop "$((CLIENT_W * S))x$((CLIENT_H * S))+$WX+$WY" +repage "$file"
  echo "$file"
}

# wl_still NAME: the client area once two shots in a row agree; prints its file.
wl_still() {
  local a b end=$((SECONDS + 20))
  a="$(wl_shot "$1")"
  while :; do
    sleep 0.2
    b="$(wl_shot "$1")"
    cmp -s <(convert "$a" rgb:-) <(convert "$b" rgb:-) && break
    ((SECONDS < end)) || e2e_fail "the clock on Wayland kept changing (see $a, $b)"
    rm -f "$a"
    a="$b"
  done
  rm -f "$a"
  echo "$b"
}

# wl_click X Y: a left click at logical client (X, Y), where the last shot found the window.
wl_click() {
  wl_origin
  wl xdotool mousemove $((WX + S * $1)) $((WY + S * $2))
  sleep 0.2
  wl xdotool click 1
}

wl_wheel_down() {
  wl_origin
  wl xdotool mousemove $((WX + S * $1)) $((WY + S * $2))
  sleep 0.2
  wl xdotool click 5
}

wl_wait_exit() {
  local i
  for ((i = 0; i < 300; i++)); do
    if ! kill -0 "$WL_PID" 2>/dev/null; then
      WL_EXIT=0
      wait "$WL_PID" || WL_EXIT=$?
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the clock on Wayland did not exit"
}

# ---- The reference on X11 -----------------------------------------------------------------
ref_click() { mq_click $((S * $1)) $((S * $2)) "${@:3}"; }
ref_still() { mq_wait_still 0 0 $((CLIENT_W * S)) $((CLIENT_H * S)) 20; }

# expect_same_picture WAYLAND_SHOT REFERENCE_SHOT WHAT
expect_same_picture() {
  local n
  n="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  [[ "$n" =~ ^[0-9]+$ ]] || e2e_fail "$3: compare $1 $2: $n"
  ((n == 0)) || e2e_fail "$3: $n pixels differ between Wayland ($1) and X11 ($2)"
}

# both_click X Y: the same click on both clocks.
both_click() {
  wl_click "$1" "$2"
  ref_click "$1" "$2"
}

# ---- Frozen: the pictures, the wheel, the title bar ------------------------------------------
frozen_run() {
  start_weston "$1"
  mq_launch "${FAKE_ENV[@]}" MARBELQUIST_SCALE="$S"
  wl_launch "${FAKE_ENV[@]}"
  local wl_pic ref_pic i t
  wl_pic="$(wl_still "scale$S-start")"
  ref_pic="$(ref_still)"
  expect_same_picture "$wl_pic" "$ref_pic" "the first frame at scale $S"
  # Every entry, the dashboard last: each page is a partial repaint of the one before.
  for i in 1 2 3 4 5 0; do
    t="$(mq_nav_top "$i")"
    both_click 100 $((t + 22))
    mq_wait_pixel $((S * 15)) $((S * (t + 20))) "$C_ACCENT" 20 >/dev/null
    wl_pic="$(wl_still "scale$S-page$i")"
    ref_pic="$(ref_still)"
    expect_same_picture "$wl_pic" "$ref_pic" "page $i at scale $S"
  done
  e2e_pass "scale $S: every navigation entry shows the page X11 draws, pixel for pixel"
  cp "$wl_pic" "$MQ_SHOTS/wayland-scale$S-dashboard.png"

  if ((S == 2)); then
    # The header rule (y 105) is two device rows of the border colour.
    for probe in "209 $C_APP_BG" "210 $C_BORDER" "211 $C_BORDER" "212 $C_APP_BG"; do
      read -r row colour <<<"$probe"
      mq_expect_pixel "$wl_pic" 1200 "$row" "$colour" "the header rule at scale 2, row $row"
    done
    e2e_pass "scale 2: the 1-pixel header rule is two device rows"
  fi

  # Six alarms, five rows shown: a notch down shows the second one first.
  t="$(mq_nav_top 4)"
  both_click 100 $((t + 22))
  for ((i = 0; i < 6; i++)); do
    both_click "${ALARM_ADD[@]}"
    both_click "${ALARM_M_UP[@]}"
  done
  wl_pic="$(wl_still "scale$S-alarms")"
  ref_pic="$(ref_still)"
  expect_same_picture "$wl_pic" "$ref_pic" "six alarms at scale $S"
  before="$wl_pic"
  wl_wheel_down "${ALARM_LIST[@]}"
  mq_click $((S * ALARM_LIST[0])) $((S * ALARM_LIST[1])) 5
  mq_wait_region_changes "$(mq_region "$ref_pic" 0 0 $((CLIENT_W * S)) $((CLIENT_H * S)))" \
    0 0 $((CLIENT_W * S)) $((CLIENT_H * S)) 20 >/dev/null
  wl_pic="$(wl_still "scale$S-alarms-wheel")"
  ref_pic="$(ref_still)"
  cmp -s <(convert "$before" rgb:-) <(convert "$wl_pic" rgb:-) &&
    e2e_fail "a wheel notch did not scroll the alarms at scale $S (see $wl_pic)"
  expect_same_picture "$wl_pic" "$ref_pic" "the alarms after a notch down at scale $S"
  e2e_pass "scale $S: a wheel notch down scrolls the alarm list as on X11"

  # libdecor's title bar, 24 logical pixels above the client area: a drag up
  # and left (the window stays on the output) moves the window and leaves its picture as it was; the close button, 16
  # pixels from its right end, ends the clock.
  wl_screen "$MQ_SHOTS/wayland-scale$S-screen.png"
  wl_origin
  local x0="$WX" y0="$WY"
  wl xdotool mousemove $((WX + S * 500)) $((WY - S * 12))
  sleep 0.2
  wl xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    wl xdotool mousemove $((WX + S * (500 - 8 * i))) $((WY - S * (12 + 7 * i)))
    sleep 0.1
  done
  wl xdotool mouseup 1
  sleep 0.5
  moved="$(wl_still "scale$S-moved")"
  wl_origin
  ((WX < x0 - 20 * S && WY < y0 - 20 * S)) ||
    e2e_fail "dragging the title bar did not move the window: ($x0, $y0) -> ($WX, $WY)"
  expect_same_picture "$moved" "$ref_pic" "the alarms after the window moved at scale $S"
  e2e_pass "scale $S: dragging the title bar moves the window ($x0, $y0) -> ($WX, $WY)"

  wl xdotool mousemove $((WX + S * (CLIENT_W - 16))) $((WY - S * 12))
  sleep 0.2
  wl xdotool click 1
  wl_wait_exit
  [[ "$WL_EXIT" == 0 ]] || e2e_fail "the close button: exit code $WL_EXIT; $(tail -n 5 "$WL_ERR")"
  e2e_pass "scale $S: the title bar's close button ends the clock with 0"
  mq_close_by_signal
  stop_weston
}

# ---- Real time: frames, a countdown's box, SIGTERM, the app_id ----------------------------
live_run() {
  start_weston "$1"
  # A cursor size far past any theme's: loaded at a bounded size, with no
  # overflow in multiplying it by the scale (a sanitized build reports one).
  wl_launch WAYLAND_DEBUG=1 XCURSOR_SIZE=1073741824
  local i before shot white
  for ((i = 0; i < 100; i++)); do
    (($(presents) >= 2)) && break
    sleep 0.1
  done
  before=$(presents)
  sleep 2.2
  (($(presents) >= before + 2)) || e2e_fail "scale $S: the clock stopped presenting ($before, then $(presents))"
  e2e_pass "scale $S: frames keep coming at rest ($before, then $(presents))"
  grep -m1 'set_app_id("com.marbelquist.clock")' "$WL_ERR" ||
    e2e_fail "no app_id com.marbelquist.clock in the Wayland log"

  wl_shot "scale$S-live" >/dev/null
  wl_click 100 $(($(mq_nav_top 3) + 22))
  wl_click "${CD_ONE_MIN[@]}"
  wl_click "${CD_START[@]}"
  for ((i = 0; i < 900; i++)); do
    grep -q 'set_title("MarbelquistClock - Timer Complete")' "$WL_ERR" && break
    sleep 0.1
  done
  grep -q 'set_title("MarbelquistClock - Timer Complete")' "$WL_ERR" ||
    e2e_fail "scale $S: no countdown box within 90 s"
  sleep 1
  wl_screen "$MQ_SHOTS/wayland-scale$S-box.png"
  white() { convert "$1" -fill black +opaque white -fill white -opaque white -format '%[fx:mean*w*h]' info: | cut -d. -f1; }
  (($(white "$MQ_SHOTS/wayland-scale$S-box.png") > 20000 * S * S)) ||
    e2e_fail "scale $S: the box is not on the screen (see $MQ_SHOTS/wayland-scale$S-box.png)"
  e2e_pass "scale $S: the countdown ends in its box"
  wl xdotool key Return
  for ((i = 0; i < 50; i++)); do
    wl_screen "$E2E_TMP/after-box.png"
    (($(white "$E2E_TMP/after-box.png") < 1000)) && break
    sleep 0.2
  done
  (($(white "$E2E_TMP/after-box.png") < 1000)) || e2e_fail "scale $S: Enter did not close the box"
  e2e_pass "scale $S: Enter closes the box"

  grep -q 'wl_pointer@[0-9]*.set_cursor' "$WL_ERR" || e2e_fail "scale $S: the clock set no cursor"
  ! grep -m1 'runtime error' "$WL_ERR" ||
    e2e_fail "scale $S: XCURSOR_SIZE=1073741824: a sanitizer report (see above)"
  e2e_pass "scale $S: XCURSOR_SIZE=1073741824 gives a cursor and no overflow"

  kill -TERM "$WL_PID"
  wl_wait_exit
  [[ "$WL_EXIT" == 0 ]] || e2e_fail "scale $S: exit code $WL_EXIT after SIGTERM"
  e2e_pass "scale $S: SIGTERM ends the clock with 0"

  # The compositor gone: one line and 1, as for a lost X server.
  wl_launch
  kill -KILL "$WESTON"
  wait "$WESTON" 2>/dev/null || true
  wl_wait_exit
  lines="$(grep -v '^marbelquist-trace ' "$WL_ERR" || true)"
  [[ "$WL_EXIT" == 1 ]] || e2e_fail "scale $S: a lost compositor: exit code $WL_EXIT; $lines"
  [[ "$(wc -l <<<"$lines")" == 1 && "$lines" == "marbelquist-clock: "* ]] ||
    e2e_fail "scale $S: a lost compositor should give one line, got: $lines"
  e2e_pass "scale $S: a lost compositor ends the clock with 1 and one line"
}

frozen_run 1
frozen_run 2
live_run 1
live_run 2
