# The retained picture on a real X server, with the wall clock faked by
# libfaketime and frozen so that pictures can be compared pixel for pixel:
# windows left running while the clock steps (seconds, minutes, a day and a
# month, both DST changes, a step back) show exactly what a freshly started
# clock shows at the same instant; and each static page after small changes
# shows exactly what it shows after leaving it and coming back, and what a
# clock that replays everything on every paint shows.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"
FT_FILE="$E2E_TMP/fake-now"

# The fake clock stands still at the second the file holds (seconds since the
# epoch, unambiguous in October's repeated hour); the file is read on every
# call, so a step reaches a running clock at once. The monotonic and boot
# clocks stay real, so the layer's timers keep firing.
FT_VARS=(TZ=Europe/Berlin FAKETIME_TIMESTAMP_FILE="$FT_FILE" FAKETIME_FMT=%s
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
# A sanitized build wants its runtime first among the preloaded libraries,
# and its allocator must not ask for the time: libfaketime answers by
# reading the file, which allocates, under the allocator's lock.
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=("${FT_VARS[@]}" LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")
fake_now() { env "${FT_VARS[@]}" LD_PRELOAD="$FT_LIB" date +%s; }

# set_time 'YYYY-MM-DD hh:mm:ss +hhmm': the fake clock stands at that second.
# One rename, so no reader sees the file half written.
set_time() {
  local want
  want="$(date -d "$1" +%s)"
  echo "$want" >"$FT_FILE.new"
  mv "$FT_FILE.new" "$FT_FILE"
  [[ "$(fake_now)" == "$want" ]] || e2e_fail "the fake clock is at $(fake_now), not $want ($1)"
}

# Each instance runs on an X server of its own, so no window ever covers
# another's: an expose would make the layer replay everything and hide what
# a partial replay got wrong.
declare -A INST_DISPLAY INST_PID INST_WIN
# start_instance NAME ENV...: a new X server and a clock on it, made current.
start_instance() {
  local name="$1"
  shift
  e2e_start_x 1600x900
  INST_DISPLAY[$name]="$DISPLAY"
  mq_launch "${FAKE_ENV[@]}" "$@"
  INST_PID[$name]="$E2E_APP_PID"
  INST_WIN[$name]="$MQ_WIN"
}
# use NAME: the app.sh helpers act on that instance.
use() {
  export DISPLAY="${INST_DISPLAY[$1]}"
  E2E_APP_PID="${INST_PID[$1]}"
  MQ_WIN="${INST_WIN[$1]}"
}
# relaunch NAME ENV...: a fresh clock on NAME's X server, the old one closed.
relaunch() {
  local name="$1"
  shift
  use "$name"
  mq_close_by_signal
  mq_launch "${FAKE_ENV[@]}" "$@"
  INST_PID[$name]="$E2E_APP_PID"
  INST_WIN[$name]="$MQ_WIN"
}

# grab NAME FILE: the window's pixels as an X dump, which is quick to take
# and to tell from another (same window, same header).
grab() {
  use "$1"
  xwd -id "$MQ_WIN" -silent >"$2"
}

# settled NAME SHOT: NAME's picture once two dumps in a row agree, as
# $MQ_SHOTS/SHOT.png; prints the file. Nothing moves under the frozen clock,
# so a picture that holds still is the final one.
settled() {
  local a="$E2E_TMP/settle-a.xwd" b="$E2E_TMP/settle-b.xwd" end=$((SECONDS + 20))
  grab "$1" "$a"
  while :; do
    sleep 0.1
    grab "$1" "$b"
    cmp -s "$a" "$b" && break
    ((SECONDS < end)) || e2e_fail "$1 kept changing"
    mv "$b" "$a"
  done
  convert "$b" "$MQ_SHOTS/$2.png"
  echo "$MQ_SHOTS/$2.png"
}

# wait_change NAME REF: waits until NAME's picture is no longer the dump REF.
wait_change() {
  local now="$E2E_TMP/change.xwd" end=$((SECONDS + 20))
  while :; do
    grab "$1" "$now"
    cmp -s "$2" "$now" || return 0
    ((SECONDS < end)) || e2e_fail "$1 did not repaint"
    sleep 0.05
  done
}

# expect_identical A B WHAT: no pixel differs; the figure goes to the log.
expect_identical() {
  local n
  n="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  [[ "$n" =~ ^[0-9]+$ ]] || e2e_fail "compare $1 $2: $n"
  echo "  $3: $n differing pixels"
  ((n == 0)) || e2e_fail "$3: $n pixels differ between $1 and $2"
}

# ---- A clock left running while the wall clock steps -------------------------
# The dashboard shows the seconds; the world clocks show minutes and dates in
# many zones. Every step lands on another second than the one before: the
# clock repaints when the second it shows changes, and a frozen clock that
# jumped to the same second would keep a stale picture no real clock keeps.
steps=(
  "2026-03-29 01:59:58 +0100" # start, two seconds before spring's change
  "2026-03-29 01:59:59 +0100" # one second
  "2026-03-29 03:00:01 +0200" # the spring change: 02:00 CET becomes 03:00 CEST
  "2026-03-29 03:07:13 +0200" # minutes
  "2026-03-31 23:59:58 +0200" # two days on
  "2026-04-01 00:00:02 +0200" # a new day and month
  "2026-10-25 02:59:58 +0200" # before the autumn change: 03:00 CEST becomes 02:00 CET
  "2026-10-25 02:00:01 +0100" # the repeated hour
  "2026-06-15 12:34:56 +0200" # a step back
)
set_time "${steps[0]}"
start_instance dash
start_instance world
mq_select_page 1
start_instance fresh

previous=""
for ((i = 0; i < ${#steps[@]}; i++)); do
  step="${steps[i]}"
  now="$(date -d "$step" +%s)"
  if ((i > 0)); then
    ((now % 60 != previous % 60)) || e2e_fail "step '$step' lands on the same second as the one before"
    grab dash "$E2E_TMP/dash-before.xwd"
    grab world "$E2E_TMP/world-before.xwd"
    set_time "$step"
    wait_change dash "$E2E_TMP/dash-before.xwd"
    # The world clocks show no seconds: they repaint only with a new minute.
    ((now / 60 == previous / 60)) || wait_change world "$E2E_TMP/world-before.xwd"
    relaunch fresh
  fi
  echo "step $i: $step (t=$SECONDS)"
  tag="step$i"
  running_dash="$(settled dash "$tag-running-dashboard")"
  running_world="$(settled world "$tag-running-world")"
  fresh_dash="$(settled fresh "$tag-fresh-dashboard")"
  use fresh
  mq_select_page 1
  fresh_world="$(settled fresh "$tag-fresh-world")"
  expect_identical "$running_dash" "$fresh_dash" "dashboard, running against fresh"
  expect_identical "$running_world" "$fresh_world" "world clocks, running against fresh"
  previous="$now"
done
e2e_pass "clocks left running through ${#steps[@]} wall-clock steps show what fresh ones show"

for name in dash world fresh; do
  use "$name"
  mq_close_by_signal
done

# ---- Static pages after small changes ------------------------------------------
# "part" is the clock under test. "full" replays everything on every paint;
# started at the same frozen instant, it gets the same clicks on the calendar
# and the alarms and must match them. The stopwatch and the countdown run on
# the real monotonic clock, on which two clocks never agree: those pages are
# compared with themselves only. Under the frozen clock nothing but the
# clicks changes a picture.
echo "static pages (t=$SECONDS)"
set_time "2026-12-18 10:15:30 +0100"
start_instance part
start_instance full MARBELQUIST_FULL_REPAINT=1

# both X Y: the same click on both clocks.
both() {
  use part
  mq_click "$1" "$2"
  use full
  mq_click "$1" "$2"
}
select_both() {
  use part
  mq_select_page "$1"
  use full
  mq_select_page "$1"
}

# check_page NAME PAGE [full]: after the changes, the picture equals the one
# drawn after a trip to the dashboard and back, and (when asked) the one the
# full replay drew.
check_page() {
  local changed back full
  changed="$(settled part "$1-changed")"
  if [[ "${3:-}" == full ]]; then
    full="$(settled full "$1-full")"
    expect_identical "$changed" "$full" "$1 after the changes, against a full replay"
  fi
  use part
  mq_select_page 0
  mq_select_page "$2"
  back="$(settled part "$1-back")"
  expect_identical "$changed" "$back" "$1 after the changes, against the page drawn again"
}

# Both must have started at the frozen instant: the alarm editor's hour and
# minute are read once, at start. Now and then libfaketime, which reads its
# file anew on every call, has answered that one read with the real time
# (seen once in CI, on the sanitized build, while the font thread was also
# asking for the time); such a pair is started again, and says so.
for attempt in 1 2 3; do
  select_both 4
  n="$(compare -metric AE "$(settled part "start-part-$attempt")" \
    "$(settled full "start-full-$attempt")" null: 2>&1 || true)"
  [[ "$n" == 0 ]] && break
  ((attempt < 3)) || e2e_fail "the two clocks never started at the same instant ($n pixels differ)"
  echo "  the two clocks did not start at the same instant ($n pixels differ): starting them again"
  relaunch part
  relaunch full MARBELQUIST_FULL_REPAINT=1
done

# Calendar, December 2026 (the 1st is a Tuesday; today the 18th): the 9th
# selected, then the 23rd.
cal_cell() { # cal_cell DAY: prints the centre of the day's cell
  local p=$((2 + $1 - 1))
  echo $((273 + (p % 7) * 125 + 55)) $((280 + (p / 7) * 72 + 33))
}
select_both 5
for day in 9 23; do
  read -r x y <<<"$(cal_cell "$day")"
  both "$x" "$y"
done
check_page calendar 5 full

# Alarms: three added a minute apart, the second switched off, the first
# removed. The editor starts an hour ahead, so none rings.
select_both 4
for _ in 1 2 3; do
  both 1062 296
  both 819 287
done
both 984 $((444 + 66))
both 1096 444
check_page alarms 4 full

# Stopwatch: started, two laps, paused.
use part
mq_select_page 2
mq_click 534 332
sleep 0.3
mq_click 706 332
sleep 0.3
mq_click 706 332
sleep 0.2
mq_click 534 332
check_page stopwatch 2

# Countdown: a minute, started, paused a second later.
use part
mq_select_page 3
mq_click 368 516
mq_click 792 605
sleep 1.2
mq_click 792 605
check_page countdown 3
e2e_pass "static pages after small changes show what they show when drawn again"

for name in part full; do
  use "$name"
  mq_close_by_signal
done
