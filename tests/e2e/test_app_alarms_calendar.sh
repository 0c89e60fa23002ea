# Alarms and calendar on a real X server: an alarm set with the editor's
# buttons to the current minute rings in a modal box; with twenty alarms the
# wheel scrolls the list one row per notch; the calendar's buttons and day
# cells move the month title and the selected-date footer.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

e2e_start_x 1920x1080

ALARM_BOX="MarbelquistClock - Alarm"
# Client rectangles for a 1194 x 811 client (W 922, H 659, e = 461).
H_DOWN=(573 287)
H_UP=(655 287)
M_UP=(819 287)
ADD=(1062 296)
LIST=(700 600) # over the list, for the wheel
row_time() { local y=$((424 + 66 * $2)); mq_region "$1" 279 $((y - 9)) 429 $((y + 50)); }

now() { date +'%H %M %S'; } # the clock and this script share the local zone

# The editor starts at the next hour and the minute of the clock's start;
# start again if the minute turned over while the clock was starting.
for attempt in 1 2 3; do
  read -r h0 m0 _ <<<"$(now)"
  mq_launch
  read -r h1 m1 _ <<<"$(now)"
  [[ "$h0:$m0" == "$h1:$m1" ]] && break
  kill -TERM "$E2E_APP_PID"
  mq_expect_clean_exit "restart"
  ((attempt < 3)) || e2e_fail "the minute kept turning over while the clock started"
done
editor_h=$(((10#$h0 + 1) % 24))
editor_m=$((10#$m0))
mq_select_page 4

# press X Y TIMES
press() { local n; for ((n = 0; n < $3; n++)); do mq_click "$1" "$2"; done; }

# set_editor H M: steps the editor from where the script knows it to be.
set_editor() {
  local dh=$((($1 - editor_h + 24) % 24)) dm=$((($2 - editor_m + 60) % 60))
  if ((dh <= 12)); then press "${H_UP[@]}" "$dh"; else press "${H_DOWN[@]}" $((24 - dh)); fi
  if ((dm <= 30)); then press "${M_UP[@]}" "$dm"; else press 701 287 $((60 - dm)); fi
  editor_h="$1"
  editor_m="$2"
}

# --- An alarm for this minute rings -------------------------------------------
rang=no
for attempt in 1 2 3; do
  read -r h m s <<<"$(now)"
  if ((10#$s > 45)); then # leave time to set it within this minute
    sleep $((61 - 10#$s))
    continue
  fi
  set_editor $((10#$h)) $((10#$m))
  read -r h2 m2 _ <<<"$(now)"
  [[ "$h2:$m2" == "$h:$m" ]] || continue
  mq_click "${ADD[@]}"
  box="$(e2e_wait_window "$ALARM_BOX" 5)"
  rang=yes
  break
done
[[ "$rang" == yes ]] || e2e_fail "could not set the editor within one minute"
e2e_pass "an alarm added for the current minute rings in '$ALARM_BOX'"
mq_shot alarm-box >/dev/null
e2e_key "$box" Return
e2e_wait_gone "$ALARM_BOX" 20
e2e_pass "Enter closes the alarm box"

# --- Twenty alarms and the wheel --------------------------------------------
# Six hours ahead, one minute apart: none rings while this runs.
set_editor $(((editor_h + 6) % 24)) "$editor_m"
for ((n = 1; n < 20; n++)); do
  mq_click "${ADD[@]}"
  set_editor "$editor_h" $(((editor_m + 1) % 60))
done
# DOWN appears once there are more alarms than the five rows.
mq_wait_pixel 1081 372 "$C_PANEL" 20 >/dev/null
sleep 0.5
top="$(mq_shot list-top)"
row0="$(row_time "$top" 0)"
row1="$(row_time "$top" 1)"
[[ "$row0" != "$row1" ]] || e2e_fail "the first two rows look alike (see $top)"

wheel() { # wheel up|down [NOTCHES]
  local button=4 n
  [[ "$1" == down ]] && button=5
  xdotool mousemove --window "$MQ_WIN" "${LIST[@]}"
  for ((n = 0; n < ${2:-1}; n++)); do xdotool click "$button"; done
}
wait_row0_changes() { mq_wait_region_changes "$1" 279 415 429 474 20; }

wheel down
shot="$(wait_row0_changes "$row0")"
[[ "$(row_time "$shot" 0)" == "$row1" ]] || e2e_fail "one notch down did not move the list one row (see $shot, $top)"
wheel up
shot="$(wait_row0_changes "$(row_time "$shot" 0)")"
[[ "$(row_time "$shot" 0)" == "$row0" ]] || e2e_fail "one notch up did not move the list back (see $shot)"
# Up at the first row stays there: the down that follows moves one row.
wheel up
wheel down
shot="$(wait_row0_changes "$row0")"
[[ "$(row_time "$shot" 0)" == "$row1" ]] || e2e_fail "up at the first row was not held at the first row (see $shot)"
e2e_pass "the wheel scrolls the list one row per notch, not above the first row"

# Far past the end, then one notch up: the list is held at its end, so the
# notch moves it one row.
wheel down 25
wait_row0_changes "$row1" >/dev/null
end="$(mq_wait_still 262 415 1150 738 20)"
wheel up
shot="$(wait_row0_changes "$(row_time "$end" 0)")"
[[ "$(row_time "$shot" 1)" == "$(row_time "$end" 0)" ]] ||
  e2e_fail "one notch up from past the end did not move the list one row (see $shot, $end)"
e2e_pass "scrolling past the end is held at the last row"

# --- Calendar -------------------------------------------------------------------
mq_select_page 5
TITLE=(277 145 859 198)
FOOTER=(275 729 1137 765)
# Cells are 125 x 72 apart (cw = (W - 46) / 7, rh = (H - 225) / 6).
cell() { # cell DAY: prints left top right bottom
  local p=$((first + $1 - 1)) column row
  column=$((p % 7))
  row=$((p / 7))
  echo $((273 + column * 125)) $((280 + row * 72)) $((263 + (column + 1) * 125)) $((274 + (row + 1) * 72))
}
first="$(date -d "$(date +%Y-%m-01)" +%w)"
today=$((10#$(date +%d)))
pick=1
((today == 1)) && pick=2
read -r pl pt pr pb <<<"$(cell "$pick")"
read -r tl tt tr _ <<<"$(cell "$today")"

start="$(mq_shot calendar-start)"
declare -A titles footers
titles[today]="$(mq_region "$start" "${TITLE[@]}")"
footers[today]="$(mq_region "$start" "${FOOTER[@]}")"
last_title="${titles[today]}"
last_footer="${footers[today]}"

# what x y title footer: a name seen before must match its picture; a new
# name must differ from every picture seen so far.
steps=(
  "day $(((pl + pr) / 2)) $(((pt + pb) / 2)) today picked"
  "NEXT 1103 171 next next-picked"
  "PREV 905 171 today picked"
  "NEXT 1103 171 next next-picked"
  "TODAY 1006 171 today today"
)
expect() { # expect KIND(titles|footers) NAME DIGEST WHAT SHOT
  local -n seen="$1"
  if [[ -n "${seen[$2]:-}" ]]; then
    [[ "$3" == "${seen[$2]}" ]] || e2e_fail "$4: the ${1%s} is not the one seen before as '$2' (see $5)"
  else
    printf '%s\n' "${seen[@]}" | grep -qx -- "$3" && e2e_fail "$4: the ${1%s} did not change (see $5)"
    seen[$2]="$3"
  fi
}
for step in "${steps[@]}"; do
  read -r what x y title footer <<<"$step"
  mq_click "$x" "$y"
  end=$((SECONDS + 20))
  while :; do
    shot="$(mq_shot "calendar-$what")"
    got_title="$(mq_region "$shot" "${TITLE[@]}")"
    got_footer="$(mq_region "$shot" "${FOOTER[@]}")"
    [[ "$got_title $got_footer" != "$last_title $last_footer" ]] && break
    ((SECONDS < end)) || e2e_fail "$what changed nothing (see $shot)"
    rm -f "$shot"
    sleep 0.1
  done
  expect titles "$title" "$got_title" "$what" "$shot"
  expect footers "$footer" "$got_footer" "$what" "$shot"
  last_title="$got_title"
  last_footer="$got_footer"
  if [[ "$what" == day ]]; then
    mq_expect_pixel "$shot" $((pl + 8)) $((pt + 8)) "$C_ACCENT" "the picked day's cell"
    mq_expect_pixel "$shot" $((tl + 8)) $((tt + 8)) "$C_PANEL" "today's cell, not selected"
    mq_expect_pixel "$shot" $(((tl + tr) / 2)) "$tt" "$C_ACCENT" "today's cell border"
  fi
done
mq_expect_pixel "$shot" $((tl + 8)) $((tt + 8)) "$C_ACCENT" "today's cell after TODAY"
e2e_pass "a day click, NEXT, PREV and TODAY move the title and the footer as expected"

mq_close_by_signal
