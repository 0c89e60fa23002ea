# SIGTERM and SIGINT end the real clock with status 0 at every stage: while
# its writes are blocked on an X server that stopped reading (the loop never
# gets to see the request), and when the signal comes right at the start,
# before, during and after the window is made.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

# A stopped server takes no SIGTERM: whatever happens, it is resumed first.
STOPPED=()
trap 'for p in "${STOPPED[@]}"; do kill -CONT "$p" 2>/dev/null || true; done; e2e_cleanup' EXIT

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

SW_START=(454 309 614 356)

# stalled_server WHAT "SIGNALS" XVFB_ARGUMENTS...: a running stopwatch on a
# fresh server that is then stopped; the three signals, 0.2 s apart, end the
# blocked clock with 0 within about a second.
stalled_server() {
  local what="$1" signals=($2) xvfb at_stop last count still i start took status
  shift 2
  e2e_start_x 1920x1080 "$@"
  xvfb="${E2E_PIDS[-1]}"
  # Each present is traced after its flush returns: when the lines stop
  # while the stopwatch runs, the clock is blocked writing. A background
  # job starts with SIGINT ignored: env gives it back.
  mq_launch --default-signal=INT MARBELQUIST_TRACE=1
  presents() { grep -c '^marbelquist-trace present' "$E2E_TMP/app.err" || true; }
  mq_select_page 2
  before="$(mq_shot stopwatch-idle)"
  mq_click $(((SW_START[0] + SW_START[2]) / 2)) $(((SW_START[1] + SW_START[3]) / 2))
  mq_wait_region_changes "$(mq_region "$before" "${SW_START[@]}")" "${SW_START[@]}" 20 >/dev/null

  STOPPED+=("$xvfb")
  kill -STOP "$xvfb"
  at_stop="$(presents)"
  last="$at_stop" still=0
  for ((i = 0; i < 100 && still < 10; i++)); do
    sleep 0.1
    count="$(presents)"
    if ((count == last)); then still=$((still + 1)); else still=0 last="$count"; fi
  done
  ((still >= 10)) || e2e_fail "$what: the clock kept presenting to the stopped server"
  e2e_pass "$what: the clock blocked writing to the stopped server after $((last - at_stop)) more presents"

  start="$(now_ms)"
  for i in "${signals[@]}"; do
    kill -"$i" "$E2E_APP_PID" 2>/dev/null || true
    sleep 0.2
  done
  for ((i = 0; i < 40; i++)); do
    kill -0 "$E2E_APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  took=$(($(now_ms) - start))
  kill -0 "$E2E_APP_PID" 2>/dev/null &&
    e2e_fail "$what: ${signals[*]} over 0.6 s left the blocked clock running for $took ms"
  status=0
  wait "$E2E_APP_PID" || status=$?
  kill -CONT "$xvfb"
  ((status == 0)) || e2e_fail "$what: the blocked clock ended with status $status after ${signals[*]}"
  mq_session_empty || e2e_fail "$what: processes left in the clock's session: $(pgrep -s "$E2E_APP_PID" -a)"
  e2e_pass "$what: ${signals[*]} to the blocked clock: status 0 after $took ms"
}

# --- A stalled server -------------------------------------------------------
# The stopwatch's digits go in the request itself with or without MIT-SHM;
# without it every frame's pixels do.
stalled_server "with MIT-SHM" "TERM TERM TERM"
stalled_server "without MIT-SHM" "INT TERM INT" -extension MIT-SHM

# --- A stop right at the start ----------------------------------------------
# Microseconds after the clock's first line: the first few land before the
# display is opened, the later ones while the window is made and shown and
# in the running loop. SIGTERM and SIGINT in turn, each delay twice.
delays=(0 0 0 0 25 50 100 150 200 300 500 750 1000 1500 2000 3000 5000 8000 12000 20000
  35000 50000 80000 120000 200000 350000 500000)
runs="$E2E_TMP/runs"
"$MQ_BIN_DIR/tests/stop_at_start" "$MQ_APP" "${delays[@]}" "${delays[@]}" >"$runs"
cp "$runs" "$MQ_SHOTS/stop-at-start.txt"
bad="$(awk '$3 != "0" || $4 > 3000' "$runs")"
[[ -z "$bad" ]] || e2e_fail "stops at the start (signal, µs after the start, status, ms to the end): $bad"
e2e_pass "$(wc -l <"$runs") stops from 0 to 500 ms after the start: all status 0, the slowest end $(sort -k4 -n "$runs" | tail -n1 | cut -d' ' -f4) ms after its signal"
