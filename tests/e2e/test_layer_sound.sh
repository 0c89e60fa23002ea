# MessageBeep plays through libcanberra: with ALSA's default device routed
# to a file the sound lands there; with no sound device the beep returns
# quietly, says nothing on stderr, and the program carries on.
source "$(dirname "$0")/lib.sh"

TITLE="MarbelquistClock - Time Studio"
e2e_start_x 1920x1080

# beep_with CONFIG: starts the probe with that ALSA configuration and beeps once.
beep_with() {
  ALSA_CONFIG_PATH="$1" e2e_start "$E2E_PROBE" --beep-on-click
  id="$(e2e_wait_window "$TITLE")"
  e2e_wait_line '^READY$'
  e2e_click "$id" 300 300
  e2e_wait_line '^BEEP$'
}

stop_probe() {
  kill -TERM "$E2E_APP_PID"
  e2e_wait_exit
  [[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE"
  [[ ! -s "$E2E_TMP/app.err" ]] || e2e_fail "stderr: $(head -n 20 "$E2E_TMP/app.err")"
}

sound="$E2E_TMP/beep.raw"
cat >"$E2E_TMP/to-file.conf" <<CONF
pcm.null { type null }
pcm.!default {
  type file
  slave.pcm "null"
  file "$sound"
  format "raw"
}
CONF
beep_with "$E2E_TMP/to-file.conf"
for ((i = 0; i < 100; i++)); do
  [[ -s "$sound" ]] && break
  sleep 0.1
done
[[ -s "$sound" ]] || e2e_fail "no sound was written to the ALSA file device"
e2e_click "$id" 310 310
e2e_wait_line '^CLICK 310 310$'
stop_probe
e2e_pass "the beep was played ($(stat -c %s "$sound") bytes) and the window kept responding"

echo "# no devices at all" >"$E2E_TMP/no-card.conf"
beep_with "$E2E_TMP/no-card.conf"
e2e_click "$id" 320 320
e2e_wait_line '^CLICK 320 320$'
stop_probe
e2e_pass "without a sound device the beep returns quietly, with nothing on stderr"
