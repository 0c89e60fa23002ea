# Helpers for the scripts that run the clock on a Wayland compositor nested
# in a private Xvfb (KWin, mutter): the frozen wall clock, the clock started
# as a Wayland client with its protocol log, shots of its client area found
# on the compositor's screen, clicks at logical client points, and the
# checks every compositor gets (buffer size, the pages against a full
# replay, a lost compositor, SIGTERM). Sourced after lib.sh and app.sh.
#
# The script sets, for the compositor running now: S (its scale), SOCKET
# (its socket in $XDG_RUNTIME_DIR), COMPOSITOR (its pid) and OUT_W, OUT_H
# (its screen in device pixels, at the top-left of the X screen).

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

CLIENT_W=1194 CLIENT_H=811
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# dev X: the device length of logical length X at scale S, round(X * S).
dev() { awk -v x="$1" -v s="$S" 'BEGIN { printf "%d", int(x * s + 0.5) }'; }
# mid X: the device pixel at the middle of logical pixel X.
mid() { awk -v x="$1" -v s="$S" 'BEGIN { printf "%d", int((x + 0.5) * s) }'; }

# cw_wait_socket: waits for the compositor's socket; fails when it ended.
cw_wait_socket() {
  local i
  for ((i = 0; i < 150; i++)); do
    [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && break
    kill -0 "$COMPOSITOR" 2>/dev/null || break
    sleep 0.1
  done
  [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && kill -0 "$COMPOSITOR" 2>/dev/null ||
    e2e_fail "the compositor did not start: $(tail -n 5 "$E2E_TMP/compositor-$SOCKET.log")"
}

cw_stop() {
  kill "$COMPOSITOR" 2>/dev/null || true
  wait "$COMPOSITOR" 2>/dev/null || true
}

# ---- The clock ----------------------------------------------------------------------------
CW_ERR="$E2E_TMP/clock.err"
# cw_launch ENV...: the clock as a client of the compositor, with no X
# display to choose instead; its stderr (the protocol log too) in $CW_ERR.
cw_launch() {
  env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" "$@" "$MQ_APP" >"$E2E_TMP/clock.out" 2>"$CW_ERR" &
  CW_PID=$!
  E2E_PIDS+=("$CW_PID")
}

cw_wait_exit() {
  local i
  for ((i = 0; i < 300; i++)); do
    if ! kill -0 "$CW_PID" 2>/dev/null; then
      CW_EXIT=0
      wait "$CW_PID" || CW_EXIT=$?
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the clock did not exit"
}

# What the clock printed itself: not the protocol log, not sanitizer noise
# about the leak check a fast exit skips.
cw_own_lines() { grep -v -e '^\[ *[0-9.]*\] ' -e '^marbelquist-trace ' "$CW_ERR" || true; }

# ---- Shots ------------------------------------------------------------------------------------
cw_screen() {
  xwd -root -silent >"$E2E_TMP/screen.xwd"
  convert "$E2E_TMP/screen.xwd" -crop "${OUT_W}x${OUT_H}+0+0" +repage "$1"
}

# cw_find FILE: the client area's top-left on the screen (the corner of the
# sidebar's accent strip) into $E2E_TMP/origin; false when it is not there.
cw_find() {
  local box w x y
  box="$(convert "$1" -fill black +opaque "#$C_ACCENT" -fill white -opaque "#$C_ACCENT" \
    -trim -format '%w %X %Y' info: 2>/dev/null | tr -d +)"
  read -r w x y <<<"$box"
  ((${w:-0} >= $(dev 215))) || return 1
  echo "$x $y" >"$E2E_TMP/origin"
}

cw_origin() { read -r WX WY <"$E2E_TMP/origin"; }

# cw_shot NAME [W H]: the client area (of a 1194 x 811 client unless given),
# with the pointer moved off it to the screen's corner; prints its file.
cw_shot() {
  local screen="$E2E_TMP/screen.ppm" file seq end=$((SECONDS + 30))
  local w="${2:-$CLIENT_W}" h="${3:-$CLIENT_H}"
  xdotool mousemove $((OUT_W - 1)) $((OUT_H - 1))
  seq=$(($(<"$MQ_SHOTS/.seq") + 1))
  echo "$seq" >"$MQ_SHOTS/.seq"
  file="$(printf '%s/%03d-%s.png' "$MQ_SHOTS" "$seq" "$1")"
  until cw_screen "$screen" && cw_find "$screen"; do
    kill -0 "$CW_PID" 2>/dev/null || e2e_fail "the clock ended: $(tail -n 5 "$CW_ERR")"
    ((SECONDS < end)) || e2e_fail "no clock window on the compositor's screen (see $screen)"
    sleep 0.2
  done
  cw_origin
  convert "$screen" -crop "$(dev "$w")x$(dev "$h")+$WX+$WY" +repage "$file"
  echo "$file"
}

# cw_still NAME: the client area once two shots in a row agree; prints its file.
cw_still() {
  local a b end=$((SECONDS + 20))
  a="$(cw_shot "$1")"
  while :; do
    sleep 0.2
    b="$(cw_shot "$1")"
    cmp -s <(convert "$a" rgb:-) <(convert "$b" rgb:-) && break
    ((SECONDS < end)) || e2e_fail "the clock kept changing (see $a, $b)"
    rm -f "$a"
    a="$b"
  done
  rm -f "$a"
  echo "$b"
}

# cw_click X Y: a left click at logical client (X, Y), where the last shot found the window.
cw_click() {
  cw_origin
  xdotool mousemove $((WX + $(mid "$1"))) $((WY + $(mid "$2")))
  sleep 0.2
  xdotool click 1
}

# expect_same_picture A B WHAT: no pixel differs.
expect_same_picture() {
  local n
  n="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  [[ "$n" =~ ^[0-9]+$ ]] || e2e_fail "$3: compare $1 $2: $n"
  ((n == 0)) || e2e_fail "$3: $n pixels differ ($1, $2)"
}

# ---- Checks ---------------------------------------------------------------------------------
# expect_buffer W H: the protocol log shows a buffer of W x H device
# pixels and, at a fractional scale, the viewport set to the logical size.
expect_buffer() {
  local w="$1" h="$2" fractional
  grep -Eq "create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, $(dev "$w"), $(dev "$h")," "$CW_ERR" ||
    e2e_fail "scale $S: no $(dev "$w") x $(dev "$h") buffer; made: $(grep -Eo 'create_buffer\([^)]*\)' "$CW_ERR" | sort -u | tr '\n' ' ')"
  fractional="$(awk -v s="$S" 'BEGIN { print (s != int(s)) }')"
  if ((fractional)); then
    grep -q "set_destination($w, $h)" "$CW_ERR" ||
      e2e_fail "scale $S: no set_destination($w, $h); set: $(grep -Eo 'set_destination\([^)]*\)' "$CW_ERR" | sort -u | tr '\n' ' ')"
  fi
}

# page_shots PREFIX: clicks every navigation entry, the dashboard last (each
# page a partial repaint of the one before), and keeps each page's picture
# as $MQ_SHOTS/PREFIX-pageI.png. CW_BEFORE_INPUT, when set, runs first.
page_shots() {
  local i t
  cw_still "$1-start" >/dev/null
  ${CW_BEFORE_INPUT:-}
  for i in 1 2 3 4 5 0; do
    t="$(mq_nav_top "$i")"
    cw_click 150 $((t + 22))
    wait_marker "$i"
    mv "$(cw_still "$1-page$i")" "$MQ_SHOTS/$1-page$i.png"
  done
}

# wait_marker I: until navigation entry I shows the accent marker of the page shown.
wait_marker() {
  local t file end=$((SECONDS + 20))
  t="$(mq_nav_top "$1")"
  while :; do
    file="$(cw_shot marker)"
    [[ "$(e2e_pixel "$file" "$(mid 15)" "$(mid $((t + 20)))")" == "$C_ACCENT" ]] && break
    ((SECONDS < end)) || e2e_fail "scale $S: page $1 was not selected (see $file)"
    rm -f "$file"
    sleep 0.1
  done
  rm -f "$file"
}

# against_full_replay PREFIX: the same clicks as page_shots PREFIX made, on a
# clock that replays everything on every paint, at the same frozen instant:
# every page pixel for pixel the same.
against_full_replay() {
  local i
  cw_launch "${FAKE_ENV[@]}" MARBELQUIST_FULL_REPAINT=1
  page_shots "scale$S-full"
  kill -TERM "$CW_PID"
  cw_wait_exit
  for i in 1 2 3 4 5 0; do
    expect_same_picture "$MQ_SHOTS/$1-page$i.png" "$MQ_SHOTS/scale$S-full-page$i.png" \
      "scale $S: page $i after a partial repaint against a full one"
  done
  e2e_pass "scale $S: every page after a partial repaint equals a full replay, pixel for pixel"
}

# sigterm_and_lost: SIGTERM ends the clock with 0; a compositor that goes
# away ends it with 1 and one line. The compositor is gone afterwards.
sigterm_and_lost() {
  local lines
  cw_launch
  cw_shot "scale$S-sigterm" >/dev/null
  kill -TERM "$CW_PID"
  cw_wait_exit
  [[ "$CW_EXIT" == 0 ]] || e2e_fail "scale $S: SIGTERM: exit code $CW_EXIT; $(tail -n 5 "$CW_ERR")"
  e2e_pass "scale $S: SIGTERM ends the clock with 0"
  cw_launch
  cw_shot "scale$S-lost" >/dev/null
  kill -KILL "$COMPOSITOR"
  wait "$COMPOSITOR" 2>/dev/null || true
  cw_wait_exit
  lines="$(cw_own_lines)"
  [[ "$CW_EXIT" == 1 ]] || e2e_fail "scale $S: a lost compositor: exit code $CW_EXIT; $lines"
  [[ "$(wc -l <<<"$lines")" == 1 && "$lines" == "marbelquist-clock: "* ]] ||
    e2e_fail "scale $S: a lost compositor should give one line, got: $lines"
  e2e_pass "scale $S: a lost compositor ends the clock with 1 and one line ($lines)"
}
