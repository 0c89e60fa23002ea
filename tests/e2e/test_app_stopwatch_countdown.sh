# The stopwatch and the countdown on a real X server: a running stopwatch
# repaints every tick; a one-minute countdown ends in one modal box, while
# which the main window keeps repainting but takes no clicks; Enter closes it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

e2e_start_x 1920x1080
mq_launch

# Client rectangles for a 1194 x 811 client (W 922, H 659).
SW_DISPLAY=(275 180 1137 288)
SW_START=(454 309 614 356) # START/PAUSE; LAP and RESET follow 172 and 344 to the right
SW_RESET_X=(798 958)
CD_DISPLAY=(280 225 1132 340)
CD_START=(712 580 872 630)
CD_ONE_MIN=(305 495 431 538)
BOX_TITLE="MarbelquistClock - Timer Complete"

centre_x() { echo $((($1 + $3) / 2)); }
centre_y() { echo $((($2 + $4) / 2)); }

# --- Stopwatch ------------------------------------------------------------
mq_select_page 2
zero="$(mq_shot stopwatch-zero)"
zero_display="$(mq_region "$zero" "${SW_DISPLAY[@]}")"
start_label="$(mq_region "$zero" "${SW_START[@]}")"

mq_click "$(centre_x "${SW_START[@]}")" "$(centre_y "${SW_START[@]}")"
running="$(mq_wait_region_changes "$start_label" "${SW_START[@]}" 20)"
pause_label="$(mq_region "$running" "${SW_START[@]}")"
a="$(mq_shot stopwatch-a)"
sleep 0.1
b="$(mq_shot stopwatch-b)"
mq_expect_differ "$a" "$b" "${SW_DISPLAY[@]}" "the running stopwatch 100 ms later"
e2e_pass "a started stopwatch repaints between screenshots 100 ms apart"

# --- Countdown ------------------------------------------------------------
mq_select_page 3
idle="$(mq_shot countdown-idle)"
mq_click "$(centre_x "${CD_ONE_MIN[@]}")" "$(centre_y "${CD_ONE_MIN[@]}")"
mq_wait_region_changes "$(mq_region "$idle" "${CD_DISPLAY[@]}")" "${CD_DISPLAY[@]}" 20 >/dev/null
set_one="$(mq_shot countdown-one-minute)"
mq_click "$(centre_x "${CD_START[@]}")" "$(centre_y "${CD_START[@]}")"
counting="$(mq_wait_region_changes "$(mq_region "$set_one" "${CD_START[@]}")" "${CD_START[@]}" 20)"
sleep 1.1
later="$(mq_shot countdown-later)"
mq_expect_differ "$counting" "$later" "${CD_DISPLAY[@]}" "the running countdown 1.1 s later"
e2e_pass "the 1 MIN countdown runs"

# Wait on the stopwatch page: its running display is what shows that the
# main window keeps painting while the box is open.
mq_select_page 2
box="$(e2e_wait_window "$BOX_TITLE" 120)"
e2e_pass "the countdown ends in a box titled '$BOX_TITLE'"
sleep 0.3
boxes="$(xdotool search --onlyvisible --name "^${BOX_TITLE}\$" | wc -l)"
((boxes == 1)) || e2e_fail "$boxes completion boxes are open"

a="$(mq_shot box-a)"
sleep 0.1
b="$(mq_shot box-b)"
mq_expect_differ "$a" "$b" "${SW_DISPLAY[@]}" "the stopwatch while the box is open"

# Click RESET where the box (and its frame, under a window manager) does not
# cover it, and the countdown's entry.
e2e_frame "$box"
box_rect="$E2E_X $E2E_Y $E2E_W $E2E_H"
e2e_geometry "$MQ_WIN"
reset_x=$((SW_RESET_X[1] - 10))
reset_y=$(($(centre_y "${SW_START[@]}")))
read -r bx by bw bh <<<"$box_rect"
sx=$((E2E_X + reset_x))
sy=$((E2E_Y + reset_y))
if ((sx >= bx && sx < bx + bw && sy >= by && sy < by + bh)); then
  e2e_fail "the box ($box_rect) covers the stopwatch's RESET at ($sx, $sy)"
fi
mq_click "$reset_x" "$reset_y"
mq_click 100 $(($(mq_nav_top 3) + 22))
sleep 1
c="$(mq_shot box-after-clicks-c)"
sleep 0.1
d="$(mq_shot box-after-clicks-d)"
mq_expect_differ "$c" "$d" "${SW_DISPLAY[@]}" "the stopwatch after RESET was clicked under the box"
# The box covers the lower part of the buttons; compare what it leaves.
box_client=($((bx - E2E_X)) $((by - E2E_Y)) $((bx - E2E_X + bw)) $((by - E2E_Y + bh)))
[[ "$(mq_masked "$running" "${SW_START[@]}" "${box_client[@]}")" == \
  "$(mq_masked "$c" "${SW_START[@]}" "${box_client[@]}")" ]] ||
  e2e_fail "START/PAUSE changed after RESET was clicked under the box (see $c)"
mq_expect_pixel "$c" 15 $(($(mq_nav_top 2) + 20)) "$C_ACCENT" "the stopwatch entry after a click on the countdown's"
e2e_pass "while the box is open the window repaints and ignores clicks"

e2e_key "$box" Return
e2e_wait_gone "$BOX_TITLE" 20
sleep 1
xdotool search --onlyvisible --name "^${BOX_TITLE}\$" >/dev/null 2>&1 &&
  e2e_fail "a second completion box opened"
e2e_pass "Enter closes the box, and no second one follows"

# Clicks reach the window again: RESET stops and zeroes the stopwatch.
mq_click "$reset_x" "$reset_y"
mq_wait_region_is "$zero_display" "${SW_DISPLAY[@]}" 20 >/dev/null
e2e_pass "after the box, RESET zeroes the stopwatch"

mq_close_by_signal
