# How frames reach an X server: one that offers no MIT-SHM (as a remote
# display does not) is sent the pictures with XPutImage, and shows exactly
# the pixels that a server reading shared memory shows, on every page, after
# every page change (large puts) and every editor click (small ones), with
# the wall clock frozen by libfaketime so that both draw the same instant.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"
# A date without '@' stands still; the monotonic clocks stay real, so the
# tick keeps firing. A sanitized build wants its runtime first among the
# preloaded libraries.
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=(TZ=Europe/Berlin FAKETIME="2026-03-29 01:59:30" FAKETIME_DONT_FAKE_MONOTONIC=1
  LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")

has_shm() { [[ "$(xdpyinfo -queryExtensions)" == *MIT-SHM* ]]; }

declare -A DISPLAY_OF WINDOW_OF PID_OF
# start NAME XVFB_ARGUMENTS...: an X server of its own and a clock on it.
start() {
  local name="$1"
  shift
  e2e_start_x 1600x900 "$@"
  DISPLAY_OF[$name]="$DISPLAY"
  mq_launch "${FAKE_ENV[@]}"
  WINDOW_OF[$name]="$MQ_WIN"
  PID_OF[$name]="$E2E_APP_PID"
}
use() {
  export DISPLAY="${DISPLAY_OF[$1]}"
  MQ_WIN="${WINDOW_OF[$1]}"
  E2E_APP_PID="${PID_OF[$1]}"
}

start shared
has_shm || e2e_fail "the first server offers no MIT-SHM"
start copied -extension MIT-SHM
has_shm && e2e_fail "the second server still offers MIT-SHM"
e2e_pass "one server with MIT-SHM, one without"

# both NAME ACTION...: does the same on both clocks, then compares their
# pictures once each holds still.
both() {
  local what="$1" instance a b n
  shift
  for instance in shared copied; do
    use "$instance"
    "$@"
  done
  use shared
  a="$(mq_wait_still 0 0 1194 811 20)"
  use copied
  b="$(mq_wait_still 0 0 1194 811 20)"
  n="$(compare -metric AE "$a" "$b" null: 2>&1 || true)"
  [[ "$n" == 0 ]] || e2e_fail "$what: $n pixels differ between $a (MIT-SHM) and $b (XPutImage)"
}

both "the dashboard" true
for page in 1 2 3 4 5 0; do
  both "page $page" mq_select_page "$page"
done
both "the alarms page" mq_select_page 4
for click in "655 287" "819 287" "737 287" "573 287"; do  # H+, M+, M-, H-
  both "the alarm editor after a click at $click" mq_click $click
done
e2e_pass "every page and every editor click shows the same pixels through XPutImage as through MIT-SHM"

for instance in shared copied; do
  use "$instance"
  mq_close_by_signal
done
e2e_pass "both clocks end with 0"
