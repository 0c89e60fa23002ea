# A screen smaller than the clock's minimum window: on 1920 x 1080 at Xft.dpi
# 144 (1280 x 720 logical) the minimum, 1050 x 750 logical with its frame,
# does not fit. The minimum and the start size are held to the work area, so
# under openbox the whole window, title bar included, is on the screen, and
# stays there when the user makes it as small as it goes; the picture is cut
# at the bottom. Without a window manager a work area set on the root
# (_NET_WORKAREA, a panel along the top) is kept to the same way.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

command -v xrdb >/dev/null || e2e_fail "xrdb is missing (run scripts/setup)"
unset MARBELQUIST_SCALE GDK_SCALE

# d X...: logical to device pixels at 150 %.
d() { local v out=(); for v in "$@"; do out+=($(((v * 3 + 1) / 2))); done; echo "${out[@]}"; }

# framed_on_screen WHAT: the window and its frame lie within 1920 x 1080.
framed_on_screen() {
  local left right top bottom
  e2e_geometry "$MQ_WIN"
  read -r left right top bottom < <(xprop -id "$MQ_WIN" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
  [[ -n "$bottom" ]] || e2e_fail "$1: no _NET_FRAME_EXTENTS on the clock's window"
  FRAME="($((E2E_X - left)), $((E2E_Y - top)))-($((E2E_X + E2E_W + right)), $((E2E_Y + E2E_H + bottom)))"
  ((E2E_X - left >= 0 && E2E_Y - top >= 0 && E2E_X + E2E_W + right <= 1920 &&
    E2E_Y + E2E_H + bottom <= 1080)) ||
    e2e_fail "$1: the framed window spans $FRAME, past the 1920 x 1080 screen"
}

# --- openbox ------------------------------------------------------------------
e2e_start_x 1920x1080
e2e_start_wm
xrdb -merge <<<"Xft.dpi: 144"
mq_launch
sleep 1 # the window manager has placed and framed it
framed_on_screen "at the start"
# 1194 x 681 logical: the start height is the work area's 720 less the frame.
read -r want_w want_h <<<"$(d 1194 681)"
[[ "${E2E_W}x${E2E_H}" == "${want_w}x${want_h}" ]] ||
  e2e_fail "the client starts at ${E2E_W}x${E2E_H}, expected ${want_w}x${want_h}"
hints="$(xprop -id "$MQ_WIN" WM_NORMAL_HINTS)"
read -r min_w min_h <<<"$(d 1034 681)"
[[ "$hints" == *"minimum size: $min_w by $min_h"* ]] ||
  e2e_fail "the minimum told to the window manager is not $min_w x $min_h: $hints"
e2e_screenshot "$MQ_SHOTS/openbox-start-screen.png"
e2e_pass "1920 x 1080 at Xft.dpi 144 under openbox: a ${E2E_W} x ${E2E_H} client, the framed window $FRAME on the screen"

xdotool windowsize "$MQ_WIN" 600 400
end=$((SECONDS + 20))
while e2e_geometry "$MQ_WIN"; [[ "$E2E_W" == "$want_w" ]]; do
  ((SECONDS < end)) || e2e_fail "the window did not react to a resize"
  sleep 0.1
done
sleep 0.5
framed_on_screen "at the smallest"
[[ "${E2E_W}x${E2E_H}" == "${min_w}x${min_h}" ]] ||
  e2e_fail "asked for 600 x 400, the client is ${E2E_W}x${E2E_H}, expected ${min_w}x${min_h}"
# The picture is cut at the bottom: the sidebar's footer rule (logical 694
# of 711) is below the client area, the navigation still there.
shot="$(mq_shot openbox-smallest)"
e2e_screenshot "$MQ_SHOTS/openbox-smallest-screen.png"
mq_expect_pixel "$shot" $(d 15 $(($(mq_nav_top 0) + 20))) "$C_ACCENT" "the dashboard's marker"
e2e_pass "made as small as it goes: a ${E2E_W} x ${E2E_H} client, the framed window $FRAME on the screen"
mq_close_by_signal
xrdb -remove
kill "${E2E_PIDS[1]}" "${E2E_PIDS[0]}" # openbox, then its screen
wait "${E2E_PIDS[1]}" "${E2E_PIDS[0]}" 2>/dev/null || true

# --- No window manager, a panel along the top -----------------------------------
e2e_start_x 1920x1080
xrdb -merge <<<"Xft.dpi: 144"
# 60 device rows (40 logical) for the panel: 680 logical rows are left.
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 60, 1920, 1020"
mq_launch
e2e_geometry "$MQ_WIN"
read -r want_h <<<"$(d $((680 - 39)))"
((E2E_Y >= 60 && E2E_Y + E2E_H <= 1080)) ||
  e2e_fail "the client spans rows $E2E_Y to $((E2E_Y + E2E_H)), outside the work area 60 to 1080"
[[ "$E2E_H" == "$want_h" ]] || e2e_fail "the client is $E2E_H rows, expected $want_h"
e2e_pass "a work area below a 60-row panel: the client spans rows $E2E_Y to $((E2E_Y + E2E_H))"
mq_close_by_signal
