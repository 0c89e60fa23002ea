# Random input on a real X server: 5,000 seeded random clicks and wheel turns
# over about two minutes, spread over all six pages, against the release
# build. Afterwards the clock still repaints, its navigation still answers, and
# its resident memory grew by less than 1 MB. (A sanitizer build's quarantine
# grows by design, so the release binary is used: MQ_RELEASE_BIN, else
# build/release/marbelquist-clock.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

src_dir="${MQ_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
MQ_APP="${MQ_RELEASE_BIN:-$src_dir/build/release/marbelquist-clock}"
[[ -x "$MQ_APP" ]] || e2e_fail "no release binary at $MQ_APP (build the release preset or set MQ_RELEASE_BIN)"

EVENTS=5000
WARMUP=1000          # random events before memory is first measured
CHUNK=100            # events per xdotool call, sent as one burst
PAUSE=1.9            # seconds between bursts: 5,000 events take about two minutes
BOXES=("MarbelquistClock - Alarm" "MarbelquistClock - Timer Complete")
RANDOM=20261218      # the same clicks on every run

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$E2E_APP_PID/status"; }

# close_boxes: Enter on every completion or alarm box the clicks let open.
close_boxes() {
  local title id
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    id=""
    for title in "${BOXES[@]}"; do
      id="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)"
      [[ -n "$id" ]] && break
    done
    [[ -z "$id" ]] && return 0
    e2e_key "$id" Return
    sleep 0.3
  done
}

# chunk PAGE: one xdotool call with CHUNK random clicks and wheel turns, most
# over the content area of the page, some anywhere in or just outside the window.
chunk() {
  local page="$1" args=() n x y button
  for ((n = 0; n < CHUNK; n++)); do
    if ((RANDOM % 10 < 8)); then
      x=$((215 + RANDOM % 980)) y=$((RANDOM % 812))
    else
      x=$((RANDOM % 1260 - 30)) y=$((RANDOM % 880 - 30))
    fi
    # Stay off the sidebar's other entries most of the time, so each chunk works its page.
    if ((x < 215 && RANDOM % 4 != 0)); then
      y=$((121 + 57 * page + RANDOM % 44))
    fi
    case $((RANDOM % 10)) in
      0 | 1) button=4 ;;   # wheel away from the user
      2) button=5 ;;       # wheel towards the user
      *) button=1 ;;
    esac
    args+=(mousemove -- $((MQ_X + x)) $((MQ_Y + y)) click --delay 1 "$button")
  done
  xdotool "${args[@]}"
}

# bursts COUNT: COUNT random events, a burst per page in turn.
bursts() {
  local c page
  for ((c = 0; c < $1 / CHUNK; c++)); do
    kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the clock died: $(tail -n 20 "$E2E_TMP/app.err")"
    page=$((c % 6))
    close_boxes
    mq_click 100 $((121 + 57 * page + 22))
    chunk "$page"
    sleep "$PAUSE"
  done
}

# fill_label_cache: the stopwatch runs for 40 s from zero; each tick's display
# is a new label, so the cache ends up holding the same kind of entries each time.
fill_label_cache() {
  close_boxes
  mq_select_page 2
  mq_click 878 332   # RESET
  mq_click 534 332   # START
  sleep 40
  mq_click 534 332   # PAUSE
}

# settle: every page once, ending on the dashboard; then memory is read.
settle() {
  local i
  close_boxes
  for i in 0 1 2 3 4 5; do mq_select_page "$i"; done
  mq_select_page 0
  sleep 1
}

# On a bare server: clicks just outside the window would otherwise work a
# window manager's frame, which can minimise or close the clock.
unset MQ_E2E_WM
e2e_start_x 1920x1080
mq_launch

e2e_geometry "$MQ_WIN"
MQ_X="$E2E_X" MQ_Y="$E2E_Y"   # no window manager: the window stays where it is

# The layer keeps a bounded LRU cache of laid-out labels, which random input
# fills only slowly. So first a round of the same input (fonts, glyphs), then a
# running stopwatch, whose display is a new label every tick, fills the cache
# with its largest entries before memory is first measured.
bursts "$WARMUP"
fill_label_cache
settle
rss_start="$(rss_kb)"

started=$SECONDS
bursts "$EVENTS"
elapsed=$((SECONDS - started))
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the clock died during the clicks"
e2e_pass "$EVENTS random clicks and wheel turns over ${elapsed}s on all six pages"

# --- Still answering ---------------------------------------------------------
close_boxes
for i in 0 1 2 3 4 5; do
  close_boxes
  mq_select_page "$i"
done
e2e_pass "every navigation entry still moves the accent marker"

mq_select_page 0
close_boxes
before="$(mq_shot before)"
mq_wait_region_changes "$(mq_region "$before" 245 125 1167 770)" 245 125 1167 770 10 >/dev/null
e2e_pass "the dashboard still repaints as the clock runs"

# --- Memory ------------------------------------------------------------------
# Measured after the same filling and settling as at the start.
fill_label_cache
settle
rss_end="$(rss_kb)"
growth=$((rss_end - rss_start))
echo "resident memory: ${rss_start} kB before, ${rss_end} kB after, growth ${growth} kB"
((growth < 1024)) || e2e_fail "resident memory grew by ${growth} kB"
e2e_pass "resident memory grew by ${growth} kB (under 1 MB)"

mq_close_by_signal
