# The clock's frame on a real X server: the window's title, class and size,
# the sidebar's colours, the navigation marker following clicks while the
# rest of the sidebar stays as it was, and a clean end however the window is
# closed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

e2e_start_x 1920x1080
mq_launch

# --- The window ---------------------------------------------------------
name="$(xdotool getwindowname "$MQ_WIN")"
[[ "$name" == "$MQ_TITLE" ]] || e2e_fail "title is '$name'"
class="$(xprop -id "$MQ_WIN" WM_CLASS)"
[[ "$class" == *', "MarbelquistClockWindow"' ]] || e2e_fail "class is $class"
e2e_geometry "$MQ_WIN"
[[ "${E2E_W}x${E2E_H}" == 1194x811 ]] || e2e_fail "client area is ${E2E_W}x${E2E_H}"
e2e_pass "title, class and a 1194 x 811 client area"

# What a window manager and a dock read: the process and its machine, the
# smallest client size, and the icon at every size from 16 to 256 pixels,
# set once the first frame is shown.
hints="$(xprop -id "$MQ_WIN" _NET_WM_PID WM_CLIENT_MACHINE WM_NORMAL_HINTS)"
grep -qxF "_NET_WM_PID(CARDINAL) = $E2E_APP_PID" <<<"$hints" || e2e_fail "pid: $hints"
grep -qxF "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"" <<<"$hints" || e2e_fail "machine: $hints"
grep -qF "program specified minimum size: 1034 by 711" <<<"$hints" || e2e_fail "size hints: $hints"
want="Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) Icon (256 x 256) "
for ((i = 0; i < 50; i++)); do
  icons="$(xprop -id "$MQ_WIN" -len 1000000 _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
  [[ "$icons" == "$want" ]] && break
  sleep 0.1
done
[[ "$icons" == "$want" ]] || e2e_fail "_NET_WM_ICON holds: '$icons'"
e2e_pass "pid, machine, minimum size and the icon at 16 to 256 pixels"

# The small sizes are the drawings made for their own grid: there the minute hand
# and the 12 o'clock mark are whole opaque pixels of their colours, where the large
# drawing scaled down gives only a blur of grey and brown.
mapfile -t icon < <(xprop -id "$MQ_WIN" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
  sed 's/^[^=]*= //' | tr ',' '\n' | tr -d ' ')
icon_pixel() { # SIZE X Y: the pixel as AARRGGBB
  local at=0
  while ((at + 1 < ${#icon[@]})) && ((icon[at] != $1)); do at=$((at + 2 + icon[at] * icon[at + 1])); done
  ((at + 1 < ${#icon[@]})) || e2e_fail "_NET_WM_ICON has no ${1}-pixel picture"
  printf '%08x' "${icon[at + 2 + $3 * $1 + $2]}"
}
# size  minute hand  12 o'clock mark
for probe in "16 7 5 7 1" "24 11 8 11 4" "32 15 10 15 6"; do
  read -r size hand_x hand_y mark_x mark_y <<<"$probe"
  got="$(icon_pixel "$size" "$hand_x" "$hand_y") $(icon_pixel "$size" "$mark_x" "$mark_y")"
  [[ "$got" == "fff4f6f9 ffffa646" ]] || e2e_fail "the ${size}-pixel icon's hand and mark are $got"
done
e2e_pass "the 16, 24 and 32 pixel icons are the drawings for their size"

# --- Sidebar colours ----------------------------------------------------
start="$(mq_shot start)"
# x y colour what
probes=(
  "0 0 $C_ACCENT accent strip, first pixel"
  "214 4 $C_ACCENT accent strip, last pixel"
  "107 5 $C_SIDEBAR sidebar just below the strip"
  "215 2 $C_APP_BG background just right of the strip"
  "5 100 $C_SIDEBAR sidebar, left column"
  "214 600 $C_SIDEBAR sidebar, right column"
  "100 810 $C_SIDEBAR sidebar, bottom row"
  "215 600 $C_APP_BG background just right of the sidebar"
  "25 56 $C_ACCENT logo badge, left edge"
  "66 56 $C_ACCENT logo badge, right edge"
  "46 35 $C_ACCENT logo badge, top edge"
  "46 76 $C_ACCENT logo badge, bottom edge"
  "28 44 $C_ACCENT logo badge, inside top left"
  "63 70 $C_ACCENT logo badge, inside bottom right"
  "24 56 $C_SIDEBAR left of the badge"
  "67 56 $C_SIDEBAR right of the badge"
  "46 34 $C_SIDEBAR above the badge"
  "46 77 $C_SIDEBAR below the badge"
)
for probe in "${probes[@]}"; do
  read -r x y colour what <<<"$probe"
  mq_expect_pixel "$start" "$x" "$y" "$colour" "$what"
done
e2e_pass "accent strip, sidebar and logo badge in their palette colours"

# --- Exposed ---------------------------------------------------------------
# Another window over the sidebar, then gone: what it covered comes back as
# it was (the server fills an exposed area with the window's background, the
# app background, which the sidebar is not).
"$E2E_PROBE" --title "Cover" --class Cover --size 300 400 >"$E2E_TMP/cover.out" 2>&1 &
cover_pid=$!
E2E_PIDS+=("$cover_pid")
cover="$(e2e_wait_window "Cover")"
xdotool windowmove --sync "$cover" "$E2E_X" "$E2E_Y" 2>/dev/null || xdotool windowmove "$cover" "$E2E_X" "$E2E_Y"
# The probe fills its window some time after the map, later on a loaded machine.
covered="$(mq_wait_pixel 5 100 14283c 10)"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
e2e_wait_gone "Cover" 10
uncovered="$(mq_wait_pixel 5 100 "$C_SIDEBAR" 10)"
mq_expect_same "$start" "$uncovered" 0 0 215 400 "the sidebar once uncovered"
e2e_pass "a covered part of the window comes back as it was"

# --- Navigation -----------------------------------------------------------
# The six entry rows, for masking: everything else in the sidebar must not
# change when the selection moves.
rows=()
for i in 0 1 2 3 4 5; do
  t="$(mq_nav_top "$i")"
  rows+=(0 "$t" 215 $((t + 44)))
done
outside_rows="$(mq_masked "$start" 0 0 215 811 "${rows[@]}")"

entry_region() { local t; t="$(mq_nav_top "$2")"; mq_region "$1" 0 "$t" 215 $((t + 44)); }
title_region() { mq_region "$1" 245 25 1167 95; }

declare -A plain_entry selected_entry page_title
selected=0
for i in 1 2 3 4 5; do plain_entry[$i]="$(entry_region "$start" "$i")"; done
selected_entry[0]="$(entry_region "$start" 0)"
page_title[0]="$(title_region "$start")"

# entry x y-below-its-top: the region's corners count as inside.
clicks=(
  "1 100 22"
  "2 14 0"
  "3 200 43"
  "4 30 5"
  "5 190 40"
  "0 14 43"
  "3 200 0"
)
for click in "${clicks[@]}"; do
  read -r i x dy <<<"$click"
  t="$(mq_nav_top "$i")"
  mq_click "$x" $((t + dy))
  shot="$(mq_wait_pixel 15 $((t + 20)) "$C_ACCENT" 20)"
  mq_expect_pixel "$shot" 100 $((t + 3)) "$C_PANEL" "entry $i's panel"
  old_t="$(mq_nav_top "$selected")"
  mq_expect_pixel "$shot" 15 $((old_t + 20)) "$C_SIDEBAR" "entry $selected's marker after selecting $i"
  [[ "$(mq_masked "$shot" 0 0 215 811 "${rows[@]}")" == "$outside_rows" ]] ||
    e2e_fail "selecting entry $i changed the sidebar outside the entry rows (see $shot and $start)"
  for j in 0 1 2 3 4 5; do
    ((j == i)) && continue
    got="$(entry_region "$shot" "$j")"
    if [[ -n "${plain_entry[$j]:-}" ]]; then
      [[ "$got" == "${plain_entry[$j]}" ]] || e2e_fail "selecting entry $i changed entry $j (see $shot)"
    else
      plain_entry[$j]="$got"
    fi
  done
  got="$(entry_region "$shot" "$i")"
  [[ "$got" != "${plain_entry[$i]}" ]] || e2e_fail "entry $i looks unselected (see $shot)"
  [[ -z "${selected_entry[$i]:-}" || "$got" == "${selected_entry[$i]}" ]] ||
    e2e_fail "entry $i looks different from the last time it was selected (see $shot)"
  selected_entry[$i]="$got"
  title="$(title_region "$shot")"
  [[ -z "${page_title[$i]:-}" || "$title" == "${page_title[$i]}" ]] ||
    e2e_fail "page $i's header changed between visits (see $shot)"
  page_title[$i]="$title"
  selected="$i"
done
[[ "$(printf '%s\n' "${page_title[@]}" | sort -u | wc -l)" == 6 ]] ||
  e2e_fail "two pages share a header"
e2e_pass "each entry click, corners included, moves the marker and nothing else in the sidebar"

# Points just outside the regions: x 201, and the gaps between entries.
before="$(mq_shot before-misses)"
t1="$(mq_nav_top 1)"
t4="$(mq_nav_top 4)"
misses=("201 $((t1 + 22))" "100 $((t1 + 44))" "100 $((t4 - 1))" "100 $((t4 + 44 + 12))")
for miss in "${misses[@]}"; do
  read -r x y <<<"$miss"
  mq_click "$x" "$y"
done
sleep 1
after="$(mq_shot after-misses)"
mq_expect_same "$before" "$after" 0 0 215 811 "clicks beside the entries"
mq_expect_same "$before" "$after" 245 25 1167 95 "clicks beside the entries"
e2e_pass "clicks at x 201 and in the gaps select nothing"

# --- The smallest size ------------------------------------------------------
# Asked for less, the window stops at its minimum, and the frame follows the
# edges: footer rule at h - 117, header rule and page card ending 27 pixels
# short of the right and bottom edges (the countdown page is shown).
xdotool windowsize "$MQ_WIN" 600 400
end=$((SECONDS + 20))
while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" == 1194x811 ]]; do
  ((SECONDS < end)) || e2e_fail "the window did not react to a resize"
  sleep 0.1
done
sleep 0.5
e2e_geometry "$MQ_WIN"
[[ "${E2E_W}x${E2E_H}" == 1034x711 ]] || e2e_fail "asked for 600 x 400, the client is ${E2E_W}x${E2E_H}"
small="$(mq_wait_pixel 100 594 "$C_BORDER" 20)"
# x y colour what
probes=(
  "100 593 $C_SIDEBAR above the footer rule"
  "100 710 $C_SIDEBAR sidebar, bottom row"
  "1006 105 $C_BORDER header rule, last pixel"
  "1007 105 $C_APP_BG right of the header rule"
  "600 683 $C_BORDER page card, bottom edge"
  "600 684 $C_APP_BG below the page card"
  "1006 400 $C_BORDER page card, right edge"
  "1007 400 $C_APP_BG right of the page card"
)
for probe in "${probes[@]}"; do
  read -r x y colour what <<<"$probe"
  mq_expect_pixel "$small" "$x" "$y" "$colour" "at 1034 x 711, $what"
done
e2e_pass "the window stops at 1034 x 711 and the frame follows its edges"

# --- Closing --------------------------------------------------------------
mq_close_by_signal
e2e_pass "SIGTERM ends the clock with 0 and leaves nothing running"

e2e_start_wm
mq_launch
xdotool windowactivate --sync "$MQ_WIN" 2>/dev/null || xdotool windowfocus "$MQ_WIN"
sleep 0.5
xdotool key alt+F4
mq_expect_clean_exit "closed by the window manager"
e2e_pass "a close from the window manager ends the clock with 0 and leaves nothing running"

# --- No session bus -------------------------------------------------------
# Where no session bus can be found, libdbus, asked for one, would start
# one with dbus-launch and leave its daemon running: nothing the clock loads
# may ask. A dbus-launch of our own on the PATH notes whether it is asked.
fake_bin="$E2E_TMP/fake-bin"
mkdir -p "$fake_bin"
cat >"$fake_bin/dbus-launch" <<EOS
#!/bin/sh
echo "\$@" >>"$E2E_TMP/dbus-launch.calls"
exit 1
EOS
chmod +x "$fake_bin/dbus-launch"
mq_launch -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR PATH="$fake_bin:$PATH"
sleep 0.5
[[ ! -e "$E2E_TMP/dbus-launch.calls" ]] ||
  e2e_fail "the clock ran dbus-launch $(cat "$E2E_TMP/dbus-launch.calls")"
mq_close_by_signal
e2e_pass "with no session bus the clock starts none"
