# The clock at 125, 150 and 175 per cent: Xft.dpi 120, 144 and 168 in the X
# resources of a 3840 x 2160 screen. The client area is its logical size
# times the scale, rounded; on every page each 1-pixel rule is the same whole
# number of device rows (1, 2, 2) on its rounded edge; clicks on every
# navigation entry and on the dashboard's two buttons land; the dashboard's
# time reads back through OCR; the smallest window is the minimum size times
# the scale; a message box is its logical size times the scale with a crisp
# outline. On a 2560 x 1440 screen at Xft.dpi 144 under
# openbox the whole window, frame included, is on the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

command -v tesseract >/dev/null || e2e_fail "tesseract is missing (run scripts/setup)"
command -v xrdb >/dev/null || e2e_fail "xrdb is missing (run scripts/setup)"
unset MARBELQUIST_SCALE GDK_SCALE

# d X...: logical coordinates to device ones at Xft.dpi $DPI: round(x * dpi / 96).
d() { local v out=(); for v in "$@"; do out+=($(((v * DPI + 48) / 96))); done; echo "${out[@]}"; }
centre() { echo $((($1 + $3) / 2)) $((($2 + $4) / 2)); }

# run_of FILE X Y down|across COLOUR: how many pixels from (X, Y) on have the
# colour; fails when the pixel before (X, Y) has it too (the run must start
# on its rounded edge).
run_of() {
  local file="$1" x="$2" y="$3" dir="$4" colour="$5" crop
  if [[ "$dir" == down ]]; then crop="1x10+$x+$((y - 1))"; else crop="10x1+$((x - 1))+$y"; fi
  # Line 1 is a header, line 2 the pixel before (X, Y).
  convert "$file" -crop "$crop" +repage -depth 8 txt:- | awk -v c="$colour" '
    NR == 1 { next }
    { p = tolower(substr($3, 2, 6)) }
    NR == 2 { before = p == c; next }
    !stopped && p == c { n++; next }
    { stopped = 1 }
    END { print before ? -1 : n + 0 }'
}

# The 1-pixel rules every page has: x y direction (logical), and what they are.
RULES=(
  "107 95 down sidebar rule under the logo"
  "107 694 down sidebar rule over the footer"
  "700 105 down rule under the page title"
  "305 125 down the main card's top edge"
  "245 200 across the main card's left edge"
)
DIGITS=(587 235 1142 335)
FORMAT=(587 425 741 464)
ON_TOP=(753 425 933 464)
BOX="Probe Caption"

# box_size: opens the probe's box; prints its client size and leaves a
# screenshot of it in $E2E_TMP/box-$DPI.png.
box_size() {
  e2e_start env "$@" "$E2E_PROBE" --box-on-click
  local owner box i
  owner="$(e2e_wait_window "MarbelquistClock - Time Studio")"
  e2e_wait_line '^READY$'
  e2e_click "$owner" $(d 300 250)
  e2e_wait_line '^BOX OPEN$'
  box="$(e2e_wait_window "$BOX")"
  e2e_geometry "$box"
  for ((i = 0; i < 100; i++)); do # until the box has been painted
    import -window root -crop "${E2E_W}x${E2E_H}+${E2E_X}+${E2E_Y}" +repage "$E2E_TMP/box-$DPI.png"
    (($(mq_colours "$E2E_TMP/box-$DPI.png" 0 0 "$E2E_W" "$E2E_H") > 8)) && break
    sleep 0.1
  done
  cp "$E2E_TMP/box-$DPI.png" "$MQ_SHOTS/box-dpi-$DPI.png"
  echo "$E2E_W $E2E_H"
  kill -TERM "$E2E_APP_PID"
  e2e_wait_exit 30
}

e2e_start_x 3840x2160
DPI=96
read -r box_w1 box_h1 <<<"$(box_size MARBELQUIST_SCALE=1)"

for DPI in 120 144 168; do
  rows=$(((DPI + 48) / 96)) # a 1-pixel pen: round(s) device pixels
  xrdb -merge <<<"Xft.dpi: $DPI"
  mq_launch TZ=UTC
  e2e_geometry "$MQ_WIN"
  read -r want_w want_h <<<"$(d 1194 811)"
  [[ "${E2E_W}x${E2E_H}" == "${want_w}x${want_h}" ]] ||
    e2e_fail "Xft.dpi $DPI: the client area is ${E2E_W}x${E2E_H}, expected ${want_w}x${want_h}"
  e2e_pass "Xft.dpi $DPI: a ${E2E_W} x ${E2E_H} client area"

  # Every navigation entry, clicked at its device place: its marker appears;
  # on its page every rule is $rows whole device rows from its rounded edge.
  for page in 1 2 3 4 5 0; do
    t="$(mq_nav_top "$page")"
    mq_click $(d 100 $((t + 22)))
    shot="$(mq_wait_pixel $(d 16 $((t + 20))) "$C_ACCENT" 20)"
    # Still above the cards' first row of text: the running times below change.
    shot="$(mq_wait_still $(d 0 0 1194 135) 20)"
    [[ "$DPI" == 144 ]] && cp "$shot" "$MQ_SHOTS/page-$page-dpi-144.png"
    rules=("${RULES[@]}")
    ((page == 5)) && rules+=("500 212 down the calendar's rule under the weekdays")
    for rule in "${rules[@]}"; do
      read -r x y dir what <<<"$rule"
      read -r dx dy <<<"$(d "$x" "$y")"
      got="$(run_of "$shot" "$dx" "$dy" "$dir" "$C_BORDER")"
      [[ "$got" == "$rows" ]] ||
        e2e_fail "Xft.dpi $DPI page $page: $what at ($dx, $dy) is $got device rows, expected $rows (see $shot)"
    done
  done
  e2e_pass "Xft.dpi $DPI: every navigation entry's click lands; every page's rules are $rows device rows"

  # The dashboard's time, read back: HH:MM:SS in UTC, 24- or 12-hour.
  read -r l t r b <<<"$(d "${DIGITS[@]}")"
  before_24="$(date -u +%H:%M)" before_12="$(date -u +%I:%M)"
  shot="$(mq_shot "dpi-$DPI-time")"
  after_24="$(date -u +%H:%M)" after_12="$(date -u +%I:%M)"
  convert "$shot" -crop "$((r - l))x$((b - t))+$l+$t" +repage -colorspace gray -negate \
    -threshold 50% "$E2E_TMP/digits.png"
  read_time="$(tesseract "$E2E_TMP/digits.png" - --psm 7 -c tessedit_char_whitelist=0123456789: \
    2>/dev/null | tr -d '[:space:]')"
  [[ "$read_time" =~ ^([0-9]{2}:[0-9]{2}):[0-9]{2}$ ]] ||
    e2e_fail "Xft.dpi $DPI: OCR read '$read_time' from the digits (see $shot)"
  case "${BASH_REMATCH[1]}" in
    "$before_24" | "$after_24" | "$before_12" | "$after_12") ;;
    *) e2e_fail "Xft.dpi $DPI: OCR read $read_time, the time is $after_24 UTC (see $shot)" ;;
  esac
  e2e_pass "Xft.dpi $DPI: OCR reads the dashboard's time $read_time"

  # The dashboard's two buttons: the format button relabels itself, ALWAYS ON
  # TOP turns accent-coloured; both back again with a second click.
  format=($(d "${FORMAT[@]}"))
  label="$(mq_region "$shot" "${format[@]}")"
  mq_click $(centre "${format[@]}")
  mq_wait_region_changes "$label" "${format[@]}" 20 >/dev/null
  mq_click $(centre "${format[@]}")
  mq_wait_region_is "$label" "${format[@]}" 20 >/dev/null
  mq_click $(centre $(d "${ON_TOP[@]}"))
  mq_wait_pixel $(d 760 432) "$C_ACCENT" 20 >/dev/null
  mq_click $(centre $(d "${ON_TOP[@]}"))
  mq_wait_pixel $(d 760 432) "$C_PANEL" 20 >/dev/null
  e2e_pass "Xft.dpi $DPI: clicks on the format and ALWAYS ON TOP buttons land"

  # Asked for less, the window stops at its minimum size times the scale,
  # and the footer rule follows the bottom edge at h - 117.
  xdotool windowsize "$MQ_WIN" 600 400
  end=$((SECONDS + 20))
  while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" == "$(d 1194)x$(d 811)" ]]; do
    ((SECONDS < end)) || e2e_fail "Xft.dpi $DPI: the window did not react to a resize"
    sleep 0.1
  done
  sleep 0.5
  e2e_geometry "$MQ_WIN"
  read -r want_w want_h <<<"$(d 1034 711)"
  [[ "${E2E_W}x${E2E_H}" == "${want_w}x${want_h}" ]] ||
    e2e_fail "Xft.dpi $DPI: asked for 600 x 400, the client is ${E2E_W}x${E2E_H}, expected ${want_w}x${want_h}"
  shot="$(mq_wait_pixel $(d 100 594) "$C_BORDER" 20)"
  got="$(run_of "$shot" $(d 100 594) down "$C_BORDER")"
  [[ "$got" == "$rows" ]] || e2e_fail "Xft.dpi $DPI: the footer rule at the minimum size is $got rows (see $shot)"
  e2e_pass "Xft.dpi $DPI: the smallest client is ${E2E_W} x ${E2E_H}; its footer rule $rows rows"
  mq_close_by_signal

  # A message box: its logical size times the scale; the OK button's left
  # outline $rows device pixels wide on the button's middle row.
  read -r box_w box_h <<<"$(box_size)"
  read -r want_w want_h <<<"$(d "$box_w1" "$box_h1")"
  [[ "${box_w}x${box_h}" == "${want_w}x${want_h}" ]] ||
    e2e_fail "Xft.dpi $DPI: the box is ${box_w}x${box_h}, expected ${want_w}x${want_h}"
  read -r ok_left ok_row <<<"$(d $((box_w1 - 100)) $((box_h1 - 25)))"
  got="$(run_of "$E2E_TMP/box-$DPI.png" "$ok_left" "$ok_row" across 0078d7)"
  [[ "$got" == "$rows" ]] ||
    e2e_fail "Xft.dpi $DPI: the OK button's outline is $got pixels wide (see $MQ_SHOTS/box-dpi-$DPI.png)"
  e2e_pass "Xft.dpi $DPI: a message box of ${box_w} x ${box_h}, its outline $rows pixels wide"
  xrdb -remove
done

# --- 2560 x 1440 at 150 per cent, under a window manager ------------------------
kill "${E2E_PIDS[0]}" # the large screen is done with
e2e_start_x 2560x1440
e2e_start_wm
DPI=144
xrdb -merge <<<"Xft.dpi: $DPI"
mq_launch TZ=UTC
sleep 1 # the window manager has placed and framed it
e2e_geometry "$MQ_WIN"
read -r left right top bottom < <(xprop -id "$MQ_WIN" _NET_FRAME_EXTENTS |
  sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
[[ -n "$bottom" ]] || e2e_fail "no _NET_FRAME_EXTENTS on the clock's window"
frame_l=$((E2E_X - left)) frame_t=$((E2E_Y - top))
frame_r=$((E2E_X + E2E_W + right)) frame_b=$((E2E_Y + E2E_H + bottom))
((frame_l >= 0 && frame_t >= 0 && frame_r <= 2560 && frame_b <= 1440)) ||
  e2e_fail "the framed window spans ($frame_l, $frame_t)-($frame_r, $frame_b), past the 2560 x 1440 screen"
mq_shot openbox-2560x1440-dpi-144 >/dev/null
e2e_pass "2560 x 1440 at Xft.dpi 144: the framed window ($frame_l, $frame_t)-($frame_r, $frame_b) is on the screen"
mq_close_by_signal
xrdb -remove
