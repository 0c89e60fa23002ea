# An alarm ringing where no sound can be played, with ALSA's own default
# configuration (on a machine without a sound card, such as CI's): the box
# is shown, the clock under it keeps running, and nothing at all reaches
# stderr. The sound libraries are not in the process before the first beep
# and libcanberra's are there after it, so the beep really was tried.
# The wall clock is faked by libfaketime and stands still at the second a
# file holds, so the alarm's minute comes exactly when the script says.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

FT_LIB="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)"
[[ -n "$FT_LIB" ]] || e2e_fail "libfaketime is not installed (scripts/setup installs it)"
FT_FILE="$E2E_TMP/fake-now"
FT_VARS=(TZ=UTC FAKETIME_TIMESTAMP_FILE="$FT_FILE" FAKETIME_FMT=%s
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
# A sanitized build wants its runtime first among the preloaded libraries,
# and its allocator must not ask for the time (see test_app_partial_repaint.sh).
asan="$(ldd "$MQ_APP" | awk '/libasan/ {print $3}')"
FAKE_ENV=("${FT_VARS[@]}" LD_PRELOAD="${asan:+$asan:}$FT_LIB"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1")
set_time() {
  date -d "$1" +%s >"$FT_FILE.new"
  mv "$FT_FILE.new" "$FT_FILE"
}

ALARM_BOX="MarbelquistClock - Alarm"
H_DOWN=(573 287)
M_UP=(819 287)
ADD=(1062 296)
UTC_TIME=(264 561 530 616) # the dashboard's UTC time, below where the box opens

# sound_libraries: libcanberra and its drivers as loaded by the clock, one a line.
sound_libraries() {
  awk '{print $6}' "/proc/$E2E_APP_PID/maps" | grep -E '/libcanberra[^/]*\.so' | sort -u || true
}

if grep -qE '^ *[0-9]+ \[' /proc/asound/cards 2>/dev/null; then
  echo "# this machine has a sound card: the alarm also plays"
fi

e2e_start_x 1920x1080
set_time "2026-12-19 07:58:30 +0000"
mq_launch -u ALSA_CONFIG_PATH "${FAKE_ENV[@]}"
[[ -z "$(sound_libraries)" ]] ||
  e2e_fail "sound libraries loaded before any beep: $(sound_libraries | tr '\n' ' ')"
e2e_pass "libcanberra is not loaded before the first beep"

# The editor starts at 08:58: one hour down and a minute up make 07:59.
mq_select_page 4
mq_click "${H_DOWN[@]}"
mq_click "${M_UP[@]}"
mq_click "${ADD[@]}"
mq_select_page 0

set_time "2026-12-19 07:59:00 +0000"
box="$(e2e_wait_window "$ALARM_BOX" 20)"
ringing="$(mq_shot alarm-box)"
e2e_pass "the alarm rings in '$ALARM_BOX'"

# The beep is played on a thread of its own: wait until it has reached
# libcanberra's driver, then give a failing play time to say something.
for ((i = 0; i < 100; i++)); do
  grep -q 'libcanberra-alsa' <<<"$(sound_libraries)" && break
  sleep 0.1
done
grep -q 'libcanberra-alsa' <<<"$(sound_libraries)" ||
  e2e_fail "the beep did not reach libcanberra's ALSA driver: $(sound_libraries | tr '\n' ' ')"
sleep 1
e2e_pass "the beep loaded $(sound_libraries | xargs -n1 basename | tr '\n' ' ')"

set_time "2026-12-19 07:59:07 +0000"
mq_wait_region_changes "$(mq_region "$ringing" "${UTC_TIME[@]}")" "${UTC_TIME[@]}" 20 >/dev/null
e2e_pass "the clock under the box keeps running"

e2e_key "$box" Return
e2e_wait_gone "$ALARM_BOX" 20
mq_close_by_signal
[[ ! -s "$E2E_TMP/app.err" ]] || e2e_fail "the clock wrote to stderr: $(head -n 20 "$E2E_TMP/app.err")"
e2e_pass "nothing reached stderr, from start to exit"
