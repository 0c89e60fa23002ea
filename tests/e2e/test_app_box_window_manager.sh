# The clock's window while a box is open, under a window manager: a box that
# opens while the clock is minimised and the user is in another program is
# centred on the screen and asks for attention without taking the focus; the
# clock, restored and resized meanwhile, keeps painting its running time and
# fills its new size. And without any display the clock says so and ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

# --- No display -------------------------------------------------------------
# name environment: one line on stderr naming what was tried, exit code 1,
# within 2 s.
cases=(
  "nothing-set -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR"
  "no-server-there -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:4095"
)
declare -A said=(
  [nothing-set]="no X display (DISPLAY is not set), and no Wayland display"
  [no-server-there]="cannot open display ':4095' (X11), and no Wayland display"
)
for c in "${cases[@]}"; do
  read -r name environment <<<"$c"
  err="$E2E_TMP/$name.err"
  start_ms=$(date +%s%3N)
  code=0
  # shellcheck disable=SC2086 # the environment is a list of words
  env $environment timeout 10 "$MQ_APP" >/dev/null 2>"$err" || code=$?
  elapsed=$(($(date +%s%3N) - start_ms))
  [[ "$code" == 1 ]] || e2e_fail "$name: exit code $code; stderr: $(cat "$err")"
  ((elapsed < 2000)) || e2e_fail "$name: took $elapsed ms to give up"
  [[ "$(wc -l <"$err")" == 1 ]] || e2e_fail "$name: stderr is not one line: $(cat "$err")"
  grep -qF "${said[$name]}" "$err" || e2e_fail "$name: stderr says: $(cat "$err")"
  echo "  $name: $(cat "$err") ($elapsed ms)"
done
e2e_pass "without a display the clock prints one line and exits 1 at once"

# --- A box while the clock is minimised --------------------------------------
e2e_start_x 1920x1080
e2e_start_wm
mq_launch

SW_DISPLAY=(275 180 1137 288)
SW_START=(454 309 614 356)
CD_DISPLAY=(280 225 1132 340)
CD_START=(712 580 872 630)
CD_ONE_MIN=(305 495 431 538)
BOX_TITLE="MarbelquistClock - Timer Complete"
centre_x() { echo $((($1 + $3) / 2)); }
centre_y() { echo $((($2 + $4) / 2)); }

# A running stopwatch shows whether the window still paints; a one-minute
# countdown opens the box.
mq_select_page 2
mq_click "$(centre_x "${SW_START[@]}")" "$(centre_y "${SW_START[@]}")"
mq_select_page 3
idle="$(mq_shot countdown-idle)"
mq_click "$(centre_x "${CD_ONE_MIN[@]}")" "$(centre_y "${CD_ONE_MIN[@]}")"
mq_wait_region_changes "$(mq_region "$idle" "${CD_DISPLAY[@]}")" "${CD_DISPLAY[@]}" 20 >/dev/null
set_one="$(mq_shot countdown-one-minute)"
mq_click "$(centre_x "${CD_START[@]}")" "$(centre_y "${CD_START[@]}")"
mq_wait_region_changes "$(mq_region "$set_one" "${CD_START[@]}")" "${CD_START[@]}" 20 >/dev/null
mq_select_page 2

xdotool windowminimize --sync "$MQ_WIN"
"$E2E_PROBE" --title "Other Program" --class OtherProgram --size 500 400 \
  >"$E2E_TMP/other.out" 2>&1 &
E2E_PIDS+=($!)
other="$(e2e_wait_window "Other Program")"
xdotool windowactivate --sync "$other"
e2e_pass "the clock is minimised with a countdown running, another program has the focus"

box="$(e2e_wait_window "$BOX_TITLE" 120)"
sleep 1
e2e_geometry "$box"
dx=$((E2E_X + E2E_W / 2 - 960))
dy=$((E2E_Y + E2E_H / 2 - 540))
((${dx#-} <= 40 && ${dy#-} <= 40)) ||
  e2e_fail "the box's client area (${E2E_W}x${E2E_H}+${E2E_X}+${E2E_Y}) is not centred on the screen"
e2e_pass "the box of a minimised clock is centred on the screen (off by $dx, $dy)"

state="$(xprop -id "$box" _NET_WM_STATE WM_HINTS)"
grep -Eq '_NET_WM_STATE_DEMANDS_ATTENTION|[Uu]rgen' <<<"$state" ||
  e2e_fail "the box does not ask for attention: $state"
active="$(xdotool getactivewindow)"
[[ "$active" == "$other" ]] || e2e_fail "the box took the focus: active window $active, not $other"
e2e_pass "the box asks for attention and leaves the focus with the other program"

# --- Restored during the box -------------------------------------------------
xdotool windowactivate "$MQ_WIN" 2>/dev/null || xdotool windowmap "$MQ_WIN"
end=$((SECONDS + 20))
until [[ "$(xwininfo -id "$MQ_WIN" | awk '/Map State/ {print $3}')" == IsViewable ]]; do
  ((SECONDS < end)) || e2e_fail "the clock was not restored"
  sleep 0.1
done
sleep 0.5
a="$(mq_shot restored-a)"
sleep 0.2
b="$(mq_shot restored-b)"
mq_expect_differ "$a" "$b" "${SW_DISPLAY[@]}" "the stopwatch of a clock restored under the box"
mq_expect_pixel "$b" 15 $(($(mq_nav_top 2) + 20)) "$C_ACCENT" "the stopwatch entry after the restore"
e2e_pass "restored while the box is open, the clock keeps showing the running time"

# --- Resized during the box ----------------------------------------------------
xdotool windowsize "$MQ_WIN" 1400 900
end=$((SECONDS + 20))
while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" == 1194x811 ]]; do
  ((SECONDS < end)) || e2e_fail "the window did not react to a resize"
  sleep 0.1
done
sleep 0.5
e2e_geometry "$MQ_WIN"
W=$E2E_W H=$E2E_H
big="$(mq_wait_pixel $((W - 28)) 105 "$C_BORDER" 20)"
# x y colour what
probes=(
  "$((W - 27)) 105 $C_APP_BG right of the header rule"
  "$((W - 1)) $((H - 1)) $C_APP_BG the bottom right corner"
  "100 $((H - 1)) $C_SIDEBAR sidebar, bottom row"
  "$((W - 1)) 0 $C_APP_BG the top right corner"
)
for probe in "${probes[@]}"; do
  read -r x y colour what <<<"$probe"
  mq_expect_pixel "$big" "$x" "$y" "$colour" "at ${W} x ${H} under the box, $what"
done
c="$(mq_shot resized-c)"
sleep 0.2
d="$(mq_shot resized-d)"
mq_expect_differ "$c" "$d" "${SW_DISPLAY[@]}" "the stopwatch after the resize under the box"
e2e_pass "resized while the box is open, the frame reaches the new edges (${W} x ${H})"

e2e_key "$box" Return
e2e_wait_gone "$BOX_TITLE" 20
mq_close_by_signal
e2e_pass "the box closes with Enter and SIGTERM ends the clock"
