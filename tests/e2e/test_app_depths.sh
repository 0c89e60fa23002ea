# The clock on X servers of 16 bits (5-6-5) and 30 bits (10 bits a channel)
# as on one of 24: with the wall clock frozen by libfaketime, each of the six
# pages on the deeper and the shallower desktop is, pixel for pixel as the
# server holds it, the 24-bit page converted the way the clock converts it
# (a channel narrowed by dropping its low bits, widened by repeating its
# high ones); and so are they on servers without MIT-SHM. The pictures are
# kept, widened back to 8 bits, for looking at.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

X_TOOL="$MQ_BIN_DIR/tests/x_tool"
FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"
FT_FILE="$E2E_TMP/fake-now"
date -d "2026-12-18 14:03:27 +0100" +%s >"$FT_FILE"
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=(TZ=Europe/Berlin FAKETIME_TIMESTAMP_FILE="$FT_FILE" FAKETIME_FMT=%s
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")
PAGES=(dashboard world-clocks stopwatch countdown alarms calendar)

grab() { "$X_TOOL" grab "$MQ_WIN" "$@" || e2e_fail "could not read the window"; }

# settled FILE: the window's pixels once two reads in a row agree.
settled() {
  local a="$E2E_TMP/settle-a" b="$E2E_TMP/settle-b" end=$((SECONDS + 30))
  grab "$a"
  while :; do
    sleep 0.2
    grab "$b"
    cmp -s "$a" "$b" && break
    ((SECONDS < end)) || e2e_fail "the picture kept changing"
    mv "$b" "$a"
  done
  mv "$b" "$1"
}

# pages DEPTH [TAG XVFB ARGUMENTS...]: the six pages on a fresh server of
# that depth, as DEPTH[TAG]-PAGE.raw (the server's pixels) and .png (to look at).
pages() {
  local depth="$1" tag="${2:-}" i ref="$E2E_TMP/ref" end
  shift 2 || shift
  E2E_DEPTH="$depth" e2e_start_x 1600x900 "$@"
  e2e_start env "${FAKE_ENV[@]}" setsid "$MQ_APP"
  MQ_WIN="$(e2e_wait_window "$MQ_TITLE" 60)"
  # The window is black until its first frame: the accent strip says it came.
  end=$((SECONDS + 60))
  while grab "$E2E_TMP/first" "$E2E_TMP/first.png"; [[ "$(mq_pixel "$E2E_TMP/first.png" 100 2)" == 000000 ]]; do
    ((SECONDS < end)) || e2e_fail "$depth bits: no first frame"
    sleep 0.1
  done
  for ((i = 0; i < 6; i++)); do
    if ((i > 0)); then
      grab "$ref"
      mq_click 100 $(($(mq_nav_top "$i") + 22))
      end=$((SECONDS + 20))
      while grab "$E2E_TMP/now"; cmp -s "$ref" "$E2E_TMP/now"; do
        ((SECONDS < end)) || e2e_fail "$depth bits: page ${PAGES[i]} did not appear"
        sleep 0.1
      done
    fi
    settled "$E2E_TMP/$depth$tag-${PAGES[i]}.raw"
    grab "$E2E_TMP/again" "$MQ_SHOTS/$depth$tag-${PAGES[i]}.png"
  done
  read -r w h < <(head -n1 "$E2E_TMP/$depth$tag-dashboard.raw")
  [[ "$w $h" == "1194 811" ]] || e2e_fail "$depth bits: the window is $w x $h"
  mq_close_by_signal
}

# expect_converted DEPTH TAG WHAT: the pages of DEPTH[TAG] are the 24-bit ones converted.
expect_converted() {
  local depth="$1" tag="$2" page differing
  for page in "${PAGES[@]}"; do
    "$X_TOOL" pack "$MQ_SHOTS/24-$page.png" "$depth" "$E2E_TMP/24-as-$depth-$page.raw" ||
      e2e_fail "could not convert the 24-bit $page"
    differing="$( (cmp -l "$E2E_TMP/24-as-$depth-$page.raw" "$E2E_TMP/$depth$tag-$page.raw" || true) | wc -l)"
    ((differing == 0)) ||
      e2e_fail "$3, $page: $differing bytes differ from the 24-bit page converted (see $MQ_SHOTS)"
  done
  e2e_pass "$3: the six pages are the 24-bit pages converted, 0 pixels differ"
}

pages 24
for depth in 16 30; do
  pages "$depth"
  expect_converted "$depth" "" "$depth bits"
done
# Without MIT-SHM the pictures go in the requests themselves.
pages 24 -noshm -extension MIT-SHM
expect_converted 24 -noshm "24 bits without MIT-SHM"
pages 16 -noshm -extension MIT-SHM
expect_converted 16 -noshm "16 bits without MIT-SHM"
