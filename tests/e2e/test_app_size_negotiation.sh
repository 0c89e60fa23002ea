# Sizes asked for in quick succession end at the last one asked, never at a
# correction the clock made from an older one: with openbox, which holds the
# window to the minimum it is given, 200 x 3000 then 1920 x 1080 ends at
# 1920 x 1080 (10 of 10); with no window manager, where the clock holds the
# minimum itself, 1 x 1 then 1500 x 900 ends at 1500 x 900 (40 of 40); and
# after a burst of 500 resizes of every kind the window has the last size
# asked, its picture fills it and no part of it is black.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

# settled_size: the client size once it has held still for half a second.
settled_size() {
  local before="" now end=$((SECONDS + 20))
  while :; do
    sleep 0.5
    e2e_geometry "$MQ_WIN"
    now="${E2E_W}x${E2E_H}"
    [[ "$now" == "$before" ]] && break
    ((SECONDS < end)) || e2e_fail "the window's size kept changing ($now)"
    before="$now"
  done
  echo "$now"
}

black_share() {
  xwd -id "$MQ_WIN" -silent | convert xwd:- -fill white +opaque black -format '%[fx:1-mean]' info:
}

# tries HOW COUNT FIRST_W FIRST_H LAST_W LAST_H
tries() {
  local how="$1" count="$2" i size ends=0
  for ((i = 0; i < count; i++)); do
    xdotool windowsize "$MQ_WIN" "$3" "$4" windowsize "$MQ_WIN" "$5" "$6"
    size="$(settled_size)"
    [[ "$size" == "${5}x$6" ]] && ends=$((ends + 1))
    [[ "$size" == "${5}x$6" ]] || echo "$how: try $((i + 1)) ended at $size" >&2
  done
  ((ends == count)) || e2e_fail "$how: $3 x $4 then $5 x $6 ended there $ends times of $count"
  mq_wait_pixel $(($5 - 28)) 105 "$C_BORDER" 20 >/dev/null
  e2e_pass "$how: $3 x $4 then $5 x $6 ends at $5 x $6, $count of $count, the picture to its edge"
}

burst() {
  local how="$1" steps=() sizes=("200 3000" "1920 1080" "1 1" "1500 900" "16000 16000" "1300 850")
  local i
  for ((i = 0; i < 500; i++)); do
    read -r w h <<<"${sizes[i % ${#sizes[@]}]}"
    steps+=(windowsize "$MQ_WIN" "$w" "$h")
  done
  xdotool "${steps[@]}" windowsize "$MQ_WIN" 1600 900
  # A window manager drawing frames 16000 pixels wide takes its time.
  local end=$((SECONDS + 90)) size
  while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" != 1600x900 ]]; do
    ((SECONDS < end)) || e2e_fail "$how: after the burst the window stays ${E2E_W}x${E2E_H}"
    sleep 0.2
  done
  size="$(settled_size)"
  [[ "$size" == 1600x900 ]] || e2e_fail "$how: after the burst the window went on to $size"
  mq_wait_pixel $((1600 - 28)) 105 "$C_BORDER" 20 >/dev/null
  local black
  black="$(black_share)"
  awk -v b="$black" 'BEGIN {exit !(b < 0.01)}' || e2e_fail "$how: after the burst $black of the window is black"
  e2e_pass "$how: after 500 resizes the window has the last size, its picture to its edge, $black black"
}

e2e_start_x 1920x1080
mq_launch
xdotool windowmove "$MQ_WIN" 0 0
tries bare 40 1 1 1500 900
burst bare
mq_close_by_signal

e2e_start_wm
mq_launch
tries openbox 10 200 3000 1920 1080
burst openbox
mq_close_by_signal
