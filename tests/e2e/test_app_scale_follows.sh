# The clock follows the desktop's scale while it runs, as GTK programs do:
# a new Xft.dpi in the root window's resources (xrdb -merge), then an
# XSETTINGS manager that starts with Xft/DPI and later changes it. Each time
# the window keeps its logical size (round(1194 s) x round(811 s) device
# pixels) and every page is pixel for pixel what a clock started at that
# scale shows, with the wall clock frozen. A scale given by
# MARBELQUIST_SCALE stays as it is.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

X_TOOL="$MQ_BIN_DIR/tests/x_tool"
command -v xrdb >/dev/null || e2e_fail "xrdb is missing (run scripts/setup)"
unset MARBELQUIST_SCALE GDK_SCALE
FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"
FT_FILE="$E2E_TMP/fake-now"
date -d "2026-12-18 14:03:27 +0100" +%s >"$FT_FILE"
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=(TZ=Europe/Berlin FAKETIME_TIMESTAMP_FILE="$FT_FILE" FAKETIME_FMT=%s
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")
PAGES=(dashboard world-clocks stopwatch countdown alarms calendar)

# Two servers: the running clock's, and one for the clocks started fresh.
declare -A DISPLAY_OF PID_OF WIN_OF
use() {
  export DISPLAY="${DISPLAY_OF[$1]}"
  E2E_APP_PID="${PID_OF[$1]:-}"
  MQ_WIN="${WIN_OF[$1]:-}"
}
# launch NAME ENV...: a clock on NAME's server.
launch() {
  local name="$1"
  use "$name"
  shift
  e2e_start env "${FAKE_ENV[@]}" "$@" setsid "$MQ_APP"
  PID_OF[$name]="$E2E_APP_PID"
  MQ_WIN="$(e2e_wait_window "$MQ_TITLE" 60)"
  WIN_OF[$name]="$MQ_WIN"
}

grab() { "$X_TOOL" grab "$MQ_WIN" "$@" || e2e_fail "could not read the window"; }

# settled FILE: the window's pixels once two reads in a row agree.
settled() {
  local a="$E2E_TMP/settle-a" b="$E2E_TMP/settle-b" end=$((SECONDS + 30))
  grab "$a"
  while :; do
    sleep 0.3
    grab "$b"
    cmp -s "$a" "$b" && break
    ((SECONDS < end)) || e2e_fail "the picture kept changing"
    mv "$b" "$a"
  done
  mv "$b" "$1"
}

# wait_size W H: the window's client area becomes W x H.
wait_size() {
  local end=$((SECONDS + 30))
  while e2e_geometry "$MQ_WIN"; [[ "${E2E_W}x${E2E_H}" != "$1x$2" ]]; do
    ((SECONDS < end)) || e2e_fail "the window is ${E2E_W}x${E2E_H}, not $1 x $2"
    sleep 0.1
  done
}

# page I S: shows page I at scale S (device pixels of a logical point:
# round(x s)); the first frame at the scale is waited for by its size.
page() {
  local ref="$E2E_TMP/ref" end=$((SECONDS + 20)) t
  t="$(mq_nav_top "$1")"
  grab "$ref"
  xdotool mousemove --window "$MQ_WIN" "$(dev 100 "$2")" "$(dev $((t + 22)) "$2")" click 1
  while grab "$E2E_TMP/now"; cmp -s "$ref" "$E2E_TMP/now"; do
    ((SECONDS < end)) || e2e_fail "page ${PAGES[$1]} did not appear"
    sleep 0.1
  done
}
dev() { awk -v x="$1" -v s="$2" 'BEGIN {printf "%d", int(x * s + 0.5)}'; }

# all_pages NAME S TAG: every page of NAME's clock at scale S, as TAG-PAGE.
all_pages() {
  local i end=$((SECONDS + 60))
  use "$1"
  # The dashboard is shown first: its accent strip says a frame came.
  while grab "$E2E_TMP/first" "$E2E_TMP/first.png"; [[ "$(mq_pixel "$E2E_TMP/first.png" 100 2)" != "$C_ACCENT" ]]; do
    ((SECONDS < end)) || e2e_fail "$1: no frame"
    sleep 0.1
  done
  for ((i = 0; i < 6; i++)); do
    ((i == 0)) || page "$i" "$2"
    settled "$E2E_TMP/$3-${PAGES[i]}"
  done
  page 0 "$2"
  grab "$E2E_TMP/again" "$MQ_SHOTS/$3-dashboard.png"
}

# expect_fresh S TAG: a clock started at scale S on the other server shows
# each page as the running one does at TAG.
expect_fresh() {
  local s="$1" tag="$2" page n
  launch fresh
  wait_size "$(dev 1194 "$s")" "$(dev 811 "$s")"
  all_pages fresh "$s" "$tag-fresh"
  for page in "${PAGES[@]}"; do
    n="$( (cmp -l "$E2E_TMP/$tag-$page" "$E2E_TMP/$tag-fresh-$page" || true) | wc -l)"
    ((n == 0)) || e2e_fail "$tag, $page: $n bytes differ from a clock started at $s (see $MQ_SHOTS)"
  done
  use fresh
  mq_close_by_signal
}

# follows S TAG: the running clock at scale S: its size, then its pages
# against a fresh clock's.
follows() {
  use running
  wait_size "$(dev 1194 "$1")" "$(dev 811 "$1")"
  all_pages running "$1" "$2"
  expect_fresh "$1" "$2"
}

e2e_start_x 3840x2160
DISPLAY_OF[running]="$DISPLAY"
e2e_start_x 3840x2160
DISPLAY_OF[fresh]="$DISPLAY"

use running
launch running
wait_size 1194 811
mq_wait_pixel 100 2 "$C_ACCENT" 30 >/dev/null

# --- Xft.dpi in the resources -------------------------------------------------------
for display in running fresh; do
  use "$display"
  echo "Xft.dpi: 144" | xrdb -merge
done
follows 1.5 xrdb-144
e2e_pass "Xft.dpi 96 to 144 while running: 1791 x 1217, every page as a clock started at 1.5"

# --- An XSETTINGS manager that starts, then changes its Xft/DPI -----------------------
use running
mkfifo "$E2E_TMP/settings"
"$X_TOOL" xsettings 192 <"$E2E_TMP/settings" >"$E2E_TMP/settings.out" 2>&1 &
E2E_PIDS+=($!)
exec 4>"$E2E_TMP/settings"
use fresh
echo "Xft.dpi: 192" | xrdb -merge
follows 2 xsettings-192
e2e_pass "an XSETTINGS manager with Xft/DPI 192 starts: 2388 x 1622, every page as a clock started at 2"

echo 120 >&4
use fresh
echo "Xft.dpi: 120" | xrdb -merge
follows 1.25 xsettings-120
e2e_pass "its Xft/DPI becomes 120: 1493 x 1014, every page as a clock started at 1.25"
exec 4>&-
use running
mq_close_by_signal

# --- A scale the user fixed ----------------------------------------------------------
use running
echo "Xft.dpi: 96" | xrdb -merge
launch running MARBELQUIST_SCALE=1
wait_size 1194 811
mq_wait_pixel 100 2 "$C_ACCENT" 30 >/dev/null
echo "Xft.dpi: 192" | xrdb -merge
sleep 2
wait_size 1194 811
e2e_pass "with MARBELQUIST_SCALE=1 a new Xft.dpi changes nothing"
mq_close_by_signal
