# The clock on a high-density screen (3840 x 2160) at a desktop scale of 2,
# asked for by MARBELQUIST_SCALE and then by Xft.dpi 192 in the X resources:
# the window is twice the size, the frame's colours sit at doubled
# coordinates, clicks at doubled coordinates navigate and press buttons,
# the dashboard's time reads back through OCR, and a message box is twice
# its scale-1 size.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

command -v tesseract >/dev/null || e2e_fail "tesseract is missing (run scripts/setup)"
command -v xrdb >/dev/null || e2e_fail "xrdb is missing (run scripts/setup)"
unset MARBELQUIST_SCALE GDK_SCALE

e2e_start_x 3840x2160

# Doubles each argument: logical client coordinates to device ones.
d() { local v out=(); for v in "$@"; do out+=($((2 * v))); done; echo "${out[@]}"; }

DIGITS=($(d 587 235 1142 335))
FORMAT=($(d 587 425 741 464))

# --- MARBELQUIST_SCALE=2 ------------------------------------------------------
mq_launch MARBELQUIST_SCALE=2 TZ=UTC
e2e_geometry "$MQ_WIN"
[[ "${E2E_W}x${E2E_H}" == 2388x1622 ]] || e2e_fail "client area is ${E2E_W}x${E2E_H}"
e2e_pass "MARBELQUIST_SCALE=2: a 2388 x 1622 client area"

start="$(mq_shot scale2-start)"
# x y colour what, in logical pixels: both device pixels across and down.
probes=(
  "0 0 $C_ACCENT accent strip, first pixel"
  "214 4 $C_ACCENT accent strip, last pixel"
  "107 5 $C_SIDEBAR sidebar just below the strip"
  "215 2 $C_APP_BG background just right of the strip"
  "214 600 $C_SIDEBAR sidebar, right column"
  "100 810 $C_SIDEBAR sidebar, bottom row"
  "215 600 $C_APP_BG background just right of the sidebar"
  "25 56 $C_ACCENT logo badge, left edge"
  "24 56 $C_SIDEBAR left of the badge"
  "46 35 $C_ACCENT logo badge, top edge"
  "46 34 $C_SIDEBAR above the badge"
)
for probe in "${probes[@]}"; do
  read -r x y colour what <<<"$probe"
  for dx in 0 1; do
    mq_expect_pixel "$start" $((2 * x + dx)) $((2 * y + dx)) "$colour" "$what"
  done
done
e2e_pass "the frame's colours at doubled coordinates"

# The dashboard's time, read back: HH:MM:SS in UTC, 24- or 12-hour.
before_24="$(date -u +%H:%M)" before_12="$(date -u +%I:%M)"
shot="$(mq_shot scale2-time)"
after_24="$(date -u +%H:%M)" after_12="$(date -u +%I:%M)"
convert "$shot" -crop "$((DIGITS[2] - DIGITS[0]))x$((DIGITS[3] - DIGITS[1]))+${DIGITS[0]}+${DIGITS[1]}" \
  +repage -colorspace gray -negate -threshold 50% "$E2E_TMP/digits.png"
read_time="$(tesseract "$E2E_TMP/digits.png" - --psm 7 -c tessedit_char_whitelist=0123456789: \
  2>/dev/null | tr -d '[:space:]')"
[[ "$read_time" =~ ^([0-9]{2}:[0-9]{2}):[0-9]{2}$ ]] ||
  e2e_fail "OCR read '$read_time' from the digits (see $shot)"
case "${BASH_REMATCH[1]}" in
  "$before_24" | "$after_24" | "$before_12" | "$after_12") ;;
  *) e2e_fail "OCR read $read_time, the time is $after_24 UTC (see $shot)" ;;
esac
e2e_pass "OCR reads the dashboard's time $read_time"

# A button at doubled coordinates: the format button relabels itself.
format_label="$(mq_region "$shot" "${FORMAT[@]}")"
mq_click $(((FORMAT[0] + FORMAT[2]) / 2)) $(((FORMAT[1] + FORMAT[3]) / 2))
mq_wait_region_changes "$format_label" "${FORMAT[@]}" 20 >/dev/null
e2e_pass "a click at doubled coordinates presses the format button"

# Navigation at doubled coordinates: each entry's marker appears.
for i in 2 5 0; do
  t="$(mq_nav_top "$i")"
  mq_click 200 $((2 * (t + 22)))
  mq_wait_pixel 30 $((2 * (t + 20))) "$C_ACCENT" 20 >/dev/null
done
e2e_pass "clicks at doubled coordinates navigate"
mq_shot scale2-dashboard >/dev/null
mq_close_by_signal

# --- Xft.dpi 192 --------------------------------------------------------------
xrdb -merge <<<"Xft.dpi: 192"
mq_launch TZ=UTC
e2e_geometry "$MQ_WIN"
[[ "${E2E_W}x${E2E_H}" == 2388x1622 ]] || e2e_fail "with Xft.dpi 192 the client area is ${E2E_W}x${E2E_H}"
shot="$(mq_shot xft-start)"
mq_expect_pixel "$shot" 429 9 "$C_ACCENT" "accent strip's last pixel with Xft.dpi 192"
mq_expect_pixel "$shot" 430 9 "$C_APP_BG" "background right of the strip with Xft.dpi 192"
t="$(mq_nav_top 3)"
mq_click 200 $((2 * (t + 22)))
mq_wait_pixel 30 $((2 * (t + 20))) "$C_ACCENT" 20 >/dev/null
e2e_pass "Xft.dpi 192: a 2388 x 1622 client area that navigates at doubled coordinates"
mq_close_by_signal
xrdb -remove

# --- A message box at scale 1 and at scale 2 ----------------------------------
BOX="Probe Caption"
# box_size SCALE: opens the probe's box at that scale; prints its client size
# and leaves a screenshot of it in $E2E_TMP/box-SCALE.png.
box_size() {
  e2e_start env MARBELQUIST_SCALE="$1" "$E2E_PROBE" --box-on-click
  local owner box
  owner="$(e2e_wait_window "MarbelquistClock - Time Studio")"
  e2e_wait_line '^READY$'
  e2e_click "$owner" $((300 * $1)) $((250 * $1))
  e2e_wait_line '^BOX OPEN$'
  box="$(e2e_wait_window "$BOX")"
  e2e_geometry "$box"
  local i
  for ((i = 0; i < 100; i++)); do   # until the box has been painted
    import -window root -crop "${E2E_W}x${E2E_H}+${E2E_X}+${E2E_Y}" +repage "$E2E_TMP/box-$1.png"
    (($(mq_colours "$E2E_TMP/box-$1.png" 0 0 "$E2E_W" "$E2E_H") > 8)) && break
    sleep 0.1
  done
  cp "$E2E_TMP/box-$1.png" "$MQ_SHOTS/box-scale-$1.png"
  echo "$E2E_W $E2E_H"
  kill -TERM "$E2E_APP_PID"
  e2e_wait_exit 30
}
read -r w1 h1 <<<"$(box_size 1)"
read -r w2 h2 <<<"$(box_size 2)"
((w2 == 2 * w1 && h2 == 2 * h1)) || e2e_fail "the box is ${w2}x${h2} at scale 2, ${w1}x${h1} at 1"
# The OK button's blue outline: its left edge one pixel wide at scale 1,
# two at scale 2, on the button's middle row.
ok_left=$((w1 - 100)) ok_row=$((h1 - 25))
blue=0078d7
[[ "$(e2e_pixel "$E2E_TMP/box-1.png" "$ok_left" "$ok_row")" == "$blue" ]] ||
  e2e_fail "no OK button outline at ($ok_left, $ok_row) at scale 1"
for x in $((2 * ok_left)) $((2 * ok_left + 1)); do
  [[ "$(e2e_pixel "$E2E_TMP/box-2.png" "$x" $((2 * ok_row)))" == "$blue" ]] ||
    e2e_fail "no OK button outline at ($x, $((2 * ok_row))) at scale 2 (see $MQ_SHOTS/box-scale-2.png)"
done
[[ "$(e2e_pixel "$E2E_TMP/box-2.png" $((2 * ok_left + 2)) $((2 * ok_row)))" != "$blue" ]] ||
  e2e_fail "the OK button outline is wider than two pixels at scale 2"
e2e_pass "a message box at scale 2 is ${w2} x ${h2}, twice its scale-1 size, outlines two pixels wide"
