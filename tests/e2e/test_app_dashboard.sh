# The dashboard on a real X server with a window manager: the clock ticks
# once a second, the format button relabels itself and hides or shows AM/PM,
# ALWAYS ON TOP sets and clears the window manager's above state, and the
# three shortcut buttons open their pages.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

e2e_start_x 1920x1080
e2e_start_wm
# A zone where it is now 15:xx, so the hour reads 03 or 15 by the format;
# not in the last minute of the hour, so the hour holds while this runs.
(($(date +%-M) < 59)) || sleep $((61 - $(date +%-S)))
offset=$(((15 - $(date -u +%-H) + 24) % 24))
mq_launch TZ="MQT-$offset"

# Client rectangles for a 1194 x 811 client (W 922, H 659: main card 362
# high, clock radius 126, text column from x 587, lower cards from y 506).
DIGITS=(587 235 1142 335)
AMPM=(592 336 1137 357) # below the digits' rectangle, which it overlaps
HOUR_DIGIT=(587 235 632 335) # the first digit of the hour
FORMAT=(587 425 741 464)
ON_TOP=(753 425 933 464)
SIDEBAR=(0 0 215 811)

# --- The time advances ------------------------------------------------------
a="$(mq_shot tick-a)"
sleep 1.1
b="$(mq_shot tick-b)"
mq_expect_differ "$a" "$b" "${DIGITS[@]}" "the digital time 1.1 s later"
mq_expect_same "$a" "$b" "${SIDEBAR[@]}" "the sidebar while the clock ticks"
e2e_pass "the digits change from one second to the next; the sidebar does not"

# --- 12-hour / 24-hour --------------------------------------------------------
twelve="$(mq_region "$b" "${FORMAT[@]}")"
hour12="$(mq_region "$b" "${HOUR_DIGIT[@]}")"
(($(mq_colours "$b" "${AMPM[@]}") > 1)) || e2e_fail "no AM/PM at start (see $b)"

mq_click $(((FORMAT[0] + FORMAT[2]) / 2)) $(((FORMAT[1] + FORMAT[3]) / 2))
c="$(mq_wait_region_changes "$twelve" "${FORMAT[@]}" 20)"
((  $(mq_colours "$c" "${AMPM[@]}") == 1)) || e2e_fail "AM/PM still drawn in 24-hour mode (see $c)"
mq_expect_pixel "$c" 593 431 "$C_ACCENT" "the format button in 24-hour mode"
[[ "$(mq_region "$c" "${HOUR_DIGIT[@]}")" != "$hour12" ]] || e2e_fail "15:xx reads the same in both formats (see $b, $c)"
[[ "$(mq_pixel "$c" 600 345)" == "$C_CARD" ]] || e2e_fail "the AM/PM place is not card-coloured (see $c)"

mq_click $(((FORMAT[0] + FORMAT[2]) / 2)) $(((FORMAT[1] + FORMAT[3]) / 2))
d="$(mq_wait_region_is "$twelve" "${FORMAT[@]}" 20)"
(($(mq_colours "$d" "${AMPM[@]}") > 1)) || e2e_fail "AM/PM did not come back (see $d)"
mq_expect_same "$b" "$d" "${HOUR_DIGIT[@]}" "the hour back in 12-hour form"
e2e_pass "the format button switches the hour, relabels itself and hides, then shows, AM/PM"

# --- Always on top ------------------------------------------------------------
above() { xprop -id "$MQ_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_above() { # yes|no
  local end=$((SECONDS + 20))
  until { [[ "$1" == yes ]] && above; } || { [[ "$1" == no ]] && ! above; }; do
    ((SECONDS < end)) || e2e_fail "_NET_WM_STATE is '$(xprop -id "$MQ_WIN" _NET_WM_STATE)', expected above=$1"
    sleep 0.1
  done
}

above && e2e_fail "the window starts above the others"
mq_expect_pixel "$d" 760 432 "$C_PANEL" "ALWAYS ON TOP at start"
e2e_geometry "$MQ_WIN"
place="$E2E_X $E2E_Y $E2E_W $E2E_H"
# state-after-click button-colour
for step in "yes $C_ACCENT" "no $C_PANEL"; do
  read -r state colour <<<"$step"
  mq_click $(((ON_TOP[0] + ON_TOP[2]) / 2)) $(((ON_TOP[1] + ON_TOP[3]) / 2))
  mq_wait_pixel 760 432 "$colour" 20 >/dev/null
  wait_above "$state"
  e2e_geometry "$MQ_WIN"
  [[ "$E2E_X $E2E_Y $E2E_W $E2E_H" == "$place" ]] ||
    e2e_fail "ALWAYS ON TOP moved or resized the window: $place -> $E2E_X $E2E_Y $E2E_W $E2E_H"
done
e2e_pass "ALWAYS ON TOP sets and clears _NET_WM_STATE_ABOVE and the button follows"

# --- Shortcuts ------------------------------------------------------------------
# x y page
shortcuts=(
  "949 585 2"  # STOPWATCH
  "1084 585 3" # TIMER
  "1017 637 1" # OPEN WORLD CLOCKS
)
for shortcut in "${shortcuts[@]}"; do
  read -r x y page <<<"$shortcut"
  mq_click "$x" "$y"
  t="$(mq_nav_top "$page")"
  shot="$(mq_wait_pixel 15 $((t + 20)) "$C_ACCENT" 20)"
  mq_expect_pixel "$shot" 15 $(($(mq_nav_top 0) + 20)) "$C_SIDEBAR" "the dashboard's marker after a shortcut"
  mq_select_page 0
done
e2e_pass "STOPWATCH, TIMER and OPEN WORLD CLOCKS open pages 2, 3 and 1"

mq_close_by_signal
