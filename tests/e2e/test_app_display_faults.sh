# An X display that fails the clock other than by closing: a window that
# another program destroys ends the clock with one line and status 1, as a
# lost display does; a display that accepts the connection and never answers
# is waited for with one line after 5 s and given up with another after
# 30 s, status 1, while SIGTERM in the wait still ends it with 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

X_TOOL="$MQ_BIN_DIR/tests/x_tool"

# expect_lines N PATTERN WHAT: stderr holds N lines, the last matching.
expect_lines() {
  local count
  count="$(wc -l <"$E2E_TMP/app.err")"
  ((count == $1)) || e2e_fail "$3: $count lines on stderr: $(cat "$E2E_TMP/app.err")"
  tail -n1 "$E2E_TMP/app.err" | grep -Eq -- "$2" || e2e_fail "$3: stderr says $(cat "$E2E_TMP/app.err")"
}

# --- A window destroyed by another program ----------------------------------------
e2e_start_x 1920x1080
mq_launch
"$X_TOOL" destroy "$MQ_WIN" || e2e_fail "could not destroy the window"
e2e_wait_exit 10
[[ "$E2E_EXIT_CODE" == 1 ]] || e2e_fail "a destroyed window: exit code $E2E_EXIT_CODE"
expect_lines 1 "another program destroyed the clock's window" "a destroyed window"
mq_session_empty || e2e_fail "processes left in the clock's session"
e2e_pass "a window another program destroys ends the clock: one line, status 1"

# --- A display that never answers -----------------------------------------------
# A port of the X range no server here listens on.
for ((number = 40 + RANDOM % 50, tries = 0; tries < 50; number++, tries++)); do
  ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + number))") 2>/dev/null && break
done
"$X_TOOL" silent $((6000 + number)) >"$E2E_TMP/silent.out" 2>&1 &
E2E_PIDS+=($!)
for ((i = 0; i < 50; i++)); do
  grep -q READY "$E2E_TMP/silent.out" && break
  sleep 0.1
done
grep -q READY "$E2E_TMP/silent.out" || e2e_fail "the silent listener did not start"
silent="127.0.0.1:$number"

e2e_start env DISPLAY="$silent" "$MQ_APP"
started=$SECONDS
sleep 4
[[ ! -s "$E2E_TMP/app.err" ]] || e2e_fail "a line before 5 s: $(cat "$E2E_TMP/app.err")"
sleep 2.5
expect_lines 1 "still waiting for display '$silent'" "after 6.5 s"
e2e_wait_exit 40
waited=$((SECONDS - started))
[[ "$E2E_EXIT_CODE" == 1 ]] || e2e_fail "a silent display: exit code $E2E_EXIT_CODE"
((waited >= 29 && waited <= 35)) || e2e_fail "a silent display was given up after $waited s"
expect_lines 2 "display '$silent' did not answer within 30 s" "given up"
e2e_pass "a display that never answers: a line at 5 s, given up at $waited s with another, status 1"

e2e_start env DISPLAY="$silent" "$MQ_APP"
sleep 6
kill -TERM "$E2E_APP_PID"
e2e_wait_exit 5
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "SIGTERM while waiting: exit code $E2E_EXIT_CODE"
e2e_pass "SIGTERM while waiting for the display ends the clock with 0"
