# Helpers for the scripts that drive the real clock: start it, take client
# screenshots, compare regions and probe pixels in client coordinates, and
# wait for the picture to change. Sourced after lib.sh.
#
# Screenshots are kept under $MQ_BIN_DIR/e2e-shots/<script>/ for looking at.

MQ_APP="$MQ_BIN_DIR/marbelquist-clock"
MQ_TITLE="MarbelquistClock - Time Studio"
MQ_SHOTS="$MQ_BIN_DIR/e2e-shots/$(basename "$0" .sh)"
rm -rf "$MQ_SHOTS"
mkdir -p "$MQ_SHOTS"
echo 0 >"$MQ_SHOTS/.seq"

# The palette, as e2e_pixel prints it.
C_APP_BG=101319
C_SIDEBAR=151920
C_CARD=1d222b
C_PANEL=272d38
C_BORDER=363d49
C_ACCENT=d0762b

# Navigation entry i: top 121 + 57 i, 44 pixels tall.
mq_nav_top() { echo $((121 + 57 * $1)); }

# mq_launch [ENV=VALUE...]: starts the clock in a session of its own and waits
# for its first paint; sets MQ_WIN.
mq_launch() {
  e2e_start env "$@" setsid "$MQ_APP"
  MQ_WIN="$(e2e_wait_window "$MQ_TITLE" 60)"
  local sid
  sid="$(ps -o sid= -p "$E2E_APP_PID" | tr -d ' ')"
  [[ "$sid" == "$E2E_APP_PID" ]] || e2e_fail "the clock did not get a session of its own"
  mq_wait_pixel 100 2 "$C_ACCENT" 30 >/dev/null
}

# mq_session_empty: true when no process is left in the clock's session.
mq_session_empty() { ! pgrep -s "$E2E_APP_PID" >/dev/null; }

# mq_shot [NAME]: a screenshot of the client area; prints its file.
mq_shot() {
  local name="${1:-shot}" file seq
  # A file, not a variable: shots are often taken inside $(...).
  seq=$(($(<"$MQ_SHOTS/.seq") + 1))
  echo "$seq" >"$MQ_SHOTS/.seq"
  file="$(printf '%s/%03d-%s.png' "$MQ_SHOTS" "$seq" "$name")"
  e2e_geometry "$MQ_WIN"
  import -window root -crop "${E2E_W}x${E2E_H}+${E2E_X}+${E2E_Y}" +repage "$file"
  echo "$file"
}

# mq_region FILE L T R B: a digest of the pixels of (L, T, R, B), right and
# bottom excluded.
mq_region() {
  convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage rgb:- | md5sum | cut -d' ' -f1
}

# mq_colours FILE L T R B: how many distinct colours the region holds.
mq_colours() {
  convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -format '%k' info:
}

# mq_masked FILE L T R B [MASK_L MASK_T MASK_R MASK_B]...: mq_region with the
# given rectangles (client coordinates) blacked out first.
mq_masked() {
  local file="$1" l="$2" t="$3" r="$4" b="$5" draw=()
  shift 5
  while (($# >= 4)); do
    draw+=(-draw "rectangle $1,$2,$(($3 - 1)),$(($4 - 1))")
    shift 4
  done
  convert "$file" -fill black "${draw[@]}" -crop "$((r - l))x$((b - t))+$l+$t" +repage rgb:- |
    md5sum | cut -d' ' -f1
}

mq_pixel() { e2e_pixel "$@"; }

# mq_expect_pixel FILE X Y COLOUR WHAT
mq_expect_pixel() {
  local got
  got="$(mq_pixel "$1" "$2" "$3")"
  [[ "$got" == "$4" ]] || e2e_fail "$5: pixel ($2, $3) is $got, expected $4 (see $1)"
}

# mq_expect_same FILE_A FILE_B L T R B WHAT
mq_expect_same() {
  [[ "$(mq_region "$1" "${@:3:4}")" == "$(mq_region "$2" "${@:3:4}")" ]] ||
    e2e_fail "$7: ($3, $4, $5, $6) differs between $1 and $2"
}

# mq_expect_differ FILE_A FILE_B L T R B WHAT
mq_expect_differ() {
  [[ "$(mq_region "$1" "${@:3:4}")" != "$(mq_region "$2" "${@:3:4}")" ]] ||
    e2e_fail "$7: ($3, $4, $5, $6) is the same in $1 and $2"
}

# mq_wait_pixel X Y COLOUR SECONDS: screenshots until the pixel has the
# colour; prints the last file.
mq_wait_pixel() {
  local x="$1" y="$2" colour="$3" file got end=$((SECONDS + $4))
  while :; do
    file="$(mq_shot wait)"
    got="$(mq_pixel "$file" "$x" "$y")"
    [[ "$got" == "$colour" ]] && break
    ((SECONDS < end)) || e2e_fail "pixel ($x, $y) stayed $got, expected $colour (see $file)"
    rm -f "$file"
    sleep 0.1
  done
  echo "$file"
}

# mq_wait_region_changes DIGEST L T R B SECONDS: screenshots until the region's
# digest is no longer DIGEST; prints the last file.
mq_wait_region_changes() {
  local digest="$1" end=$((SECONDS + $6)) file
  while :; do
    file="$(mq_shot wait)"
    [[ "$(mq_region "$file" "${@:2:4}")" != "$digest" ]] && break
    ((SECONDS < end)) || e2e_fail "($2, $3, $4, $5) did not change (see $file)"
    rm -f "$file"
    sleep 0.1
  done
  echo "$file"
}

# mq_wait_region_is DIGEST L T R B SECONDS: screenshots until the region's
# digest is DIGEST; prints the last file.
mq_wait_region_is() {
  local digest="$1" end=$((SECONDS + $6)) file
  while :; do
    file="$(mq_shot wait)"
    [[ "$(mq_region "$file" "${@:2:4}")" == "$digest" ]] && break
    ((SECONDS < end)) || e2e_fail "($2, $3, $4, $5) did not come back to the expected picture (see $file)"
    rm -f "$file"
    sleep 0.1
  done
  echo "$file"
}

# mq_wait_still L T R B SECONDS: screenshots until the region looks the same
# in two shots in a row, so input already sent has been painted; prints the
# last file.
mq_wait_still() {
  local end=$((SECONDS + $5)) file previous="" digest
  while :; do
    file="$(mq_shot wait)"
    digest="$(mq_region "$file" "${@:1:4}")"
    [[ "$digest" == "$previous" ]] && break
    ((SECONDS < end)) || e2e_fail "($1, $2, $3, $4) kept changing (see $file)"
    previous="$digest"
    rm -f "$file"
    sleep 0.3
  done
  echo "$file"
}

# mq_click X Y [BUTTON]: a click at client (X, Y) of the clock's window.
mq_click() { e2e_click "$MQ_WIN" "$@"; }

# mq_select_page I: clicks navigation entry I and waits for its marker.
mq_select_page() {
  local t
  t="$(mq_nav_top "$1")"
  mq_click 100 $((t + 22))
  mq_wait_pixel 15 $((t + 20)) "$C_ACCENT" 20 >/dev/null
}

# mq_close_by_signal: SIGTERM, which the layer turns into a close request;
# expects exit code 0 and an empty session.
mq_close_by_signal() {
  kill -TERM "$E2E_APP_PID"
  mq_expect_clean_exit "SIGTERM"
}

# mq_expect_clean_exit HOW: waits for the clock to end and checks what it left.
mq_expect_clean_exit() {
  e2e_wait_exit 60
  [[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "$1: exit code $E2E_EXIT_CODE; stderr: $(tail -n 20 "$E2E_TMP/app.err")"
  mq_session_empty || e2e_fail "$1: processes left in the clock's session: $(pgrep -s "$E2E_APP_PID" -a)"
  e2e_wait_gone "$MQ_TITLE" 10
}
