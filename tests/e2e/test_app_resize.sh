# A window that grows is filled with its background's colour at once,
# before its paint: with the clock stopped (SIGSTOP), so that it cannot
# paint, the area it gains shows the colour of its margin, never white or
# what lay there before, and the rest shows the picture it had. Then a
# burst of 70 resizes, each a little larger, with screenshots taken during
# it: none shows a white pixel, and the right and bottom margins are the
# background everywhere, painted or not yet. Without a window manager and
# with openbox.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

# window_shot NAME: the window's own pixels at its size of the moment; prints the file.
window_shot() {
  local file
  file="$(printf '%s/%s.png' "$MQ_SHOTS" "$1")"
  xwd -id "$MQ_WIN" -silent | convert xwd:- "$file"
  echo "$file"
}

size_of() { identify -format '%w %h' "$1"; }

# only_colour FILE L T R B COLOUR: the region holds that colour alone.
only_colour() {
  local found
  found="$(convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -unique-colors \
    -format '%w %[hex:p{0,0}]' info: | tr 'A-F' 'a-f')"
  [[ "$found" == "1 $6"* ]]
}

# last_border FILE L T W H: the last x (a row) or y (a column) of the border
# colour in the W x H strip at (L, T); -1 when there is none.
last_border() {
  convert "$1" -crop "${4}x${5}+$2+$3" +repage txt:- |
    awk -F'[,:]' -v c="#${C_BORDER^^}" -v row="$(($5 == 1))" \
      'index($0, c) {last = row ? $1 : $2} END {print (last == "" ? -1 : last)}'
}

white_pixels() {
  convert "$1" -format %c histogram:info:- | awk '/#FFFFFF/ {n += $1} END {print n + 0}'
}

# settle W H: resizes the client to W x H and waits for the frame to reach its edges.
settle() {
  xdotool windowsize "$MQ_WIN" "$1" "$2"
  local end=$((SECONDS + 20))
  while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" != "$1x$2" ]]; do
    ((SECONDS < end)) || e2e_fail "the window did not become $1 x $2 (is ${E2E_W}x${E2E_H})"
    sleep 0.1
  done
  mq_wait_pixel $(($1 - 28)) 105 "$C_BORDER" 20 >/dev/null
}

run() {
  local how="$1"
  mq_launch
  xdotool windowmove --sync "$MQ_WIN" 0 0 2>/dev/null || xdotool windowmove "$MQ_WIN" 0 0
  settle 1194 811

  # --- Grown while it cannot paint --------------------------------------------
  kill -STOP "$E2E_APP_PID"
  local before after
  before="$(window_shot "$how-stopped-before")"
  xdotool windowsize "$MQ_WIN" 1500 950
  local end=$((SECONDS + 20))
  while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" != 1500x950 ]]; do
    ((SECONDS < end)) || { kill -CONT "$E2E_APP_PID"; e2e_fail "$how: no resize while stopped"; }
    sleep 0.1
  done
  sleep 0.3
  after="$(window_shot "$how-stopped-after")"
  kill -CONT "$E2E_APP_PID"
  only_colour "$after" 1194 0 1500 950 "$C_APP_BG" ||
    e2e_fail "$how: what the window gained right of its old width is not all background (see $after)"
  only_colour "$after" 0 811 1500 950 "$C_APP_BG" ||
    e2e_fail "$how: what the window gained below its old height is not all background (see $after)"
  mq_expect_same "$before" "$after" 0 0 1194 811 "$how: the old picture while stopped"
  e2e_pass "$how: grown while stopped, the new area is the background and the old picture stays"

  # --- A burst of resizes ----------------------------------------------------------
  settle 1034 711
  local steps=() i
  for ((i = 1; i <= 70; i++)); do
    steps+=(windowsize "$MQ_WIN" $((1034 + 10 * i)) $((711 + 4 * i)) sleep 0.03)
  done
  xdotool "${steps[@]}" &
  local burst=$!
  E2E_PIDS+=("$burst")
  local shots=() n=0
  while kill -0 "$burst" 2>/dev/null; do
    shots+=("$(window_shot "$how-burst-$(printf %03d $n)")")
    n=$((n + 1))
  done
  wait "$burst" || e2e_fail "$how: xdotool failed during the burst"
  ((n >= 10)) || e2e_fail "$how: only $n screenshots during the burst"
  # The picture shown may be for the size of the moment or an earlier one
  # (or, as the dump reads the size first, a later one): its header rule
  # and its cards' bottom edge say which. Whatever lies past them, its own
  # margin and what the window gained since, must be background.
  local shot w h right bottom sizes=()
  for shot in "${shots[@]}"; do
    read -r w h <<<"$(size_of "$shot")"
    sizes+=("${w}x$h")
    (($(white_pixels "$shot") == 0)) || e2e_fail "$how: white pixels at ${w} x ${h} (see $shot)"
    right="$(last_border "$shot" 0 105 "$w" 1)"
    bottom="$(last_border "$shot" 300 0 1 "$h")"
    ((right > 1000 && bottom > 600)) || e2e_fail "$how: no header rule or card at ${w} x ${h} (see $shot)"
    ((right + 1 >= w)) || only_colour "$shot" $((right + 1)) 0 "$w" "$h" "$C_APP_BG" ||
      e2e_fail "$how: right of the header rule at ${w} x ${h} is not all background (see $shot)"
    ((bottom + 1 >= h)) || only_colour "$shot" 215 $((bottom + 1)) "$w" "$h" "$C_APP_BG" ||
      e2e_fail "$how: below the cards at ${w} x ${h} is not all background (see $shot)"
  done
  local distinct
  distinct="$(printf '%s\n' "${sizes[@]}" | sort -u | wc -l)"
  ((distinct >= 5)) || e2e_fail "$how: the screenshots saw only $distinct sizes"
  settle 1734 991
  e2e_pass "$how: $n screenshots during 70 resizes ($distinct sizes), no white, margins all background"
  mq_close_by_signal
}

e2e_start_x 1920x1080
run bare
e2e_start_wm
run openbox
