# Helpers for the end-to-end scripts: a private X server (and window manager
# where asked) under a private D-Bus session, a probe or program started in
# it, waiting for windows and output lines, screenshots and pixels.
# Every process started here is ended by its pid when the script exits, so
# nothing is left running.
#
# Use: source "$(dirname "$0")/lib.sh" at the top of a test_*.sh script.
# E2E_KEEP=1 keeps the work folder (output, logs) as /tmp/e2e_keep_PID.

set -euo pipefail

# Run the whole script inside its own D-Bus session.
# A timeout's SIGTERM reaches only this outer shell, so it is passed on to the
# inner script, whose exit trap then ends everything it started.
if [[ -z "${MQ_E2E_IN_DBUS:-}" ]]; then
  export MQ_E2E_IN_DBUS=1
  dbus-run-session -- bash "$0" "$@" &
  e2e_session=$!
  trap 'pkill -TERM -P "$e2e_session" 2>/dev/null; kill -TERM "$e2e_session" 2>/dev/null' TERM INT
  e2e_status=0
  wait "$e2e_session" || e2e_status=$?
  # A trapped signal interrupts the first wait; the second collects the result.
  if kill -0 "$e2e_session" 2>/dev/null; then
    wait "$e2e_session" || e2e_status=$?
  fi
  exit "$e2e_status"
fi

# The clock chooses a named Wayland compositor first: the scripts that want
# one name their own.
unset MARBELQUIST_BACKEND WAYLAND_DISPLAY WAYLAND_SOCKET
MQ_BIN_DIR="${MQ_BIN_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build/debug" && pwd)}"
E2E_PROBE="$MQ_BIN_DIR/tests/layer_probe"
E2E_TMP="$(mktemp -d)"
E2E_PIDS=()
E2E_OUT="$E2E_TMP/probe.out"

e2e_cleanup() {
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[i]}" 2>/dev/null || true
  done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    wait "${E2E_PIDS[i]}" 2>/dev/null || true
  done
  [[ -n "${E2E_KEEP:-}" ]] && cp -r "$E2E_TMP" /tmp/e2e_keep_$$
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$E2E_OUT" ]]; then
    echo "--- probe output ---" >&2
    cat "$E2E_OUT" >&2
  fi
  exit 1
}

e2e_pass() { echo "ok: $*"; }

# e2e_start_x [WIDTHxHEIGHT [XVFB ARGUMENTS...]]: a fresh Xvfb on a free
# display, E2E_DEPTH bits deep (24 unless set); exports DISPLAY.
e2e_start_x() {
  local size="${1:-1920x1080}" display_file i
  shift || true
  # A file per server: an earlier server's number must not be read as this one's.
  display_file="$(mktemp "$E2E_TMP/display.XXXXXX")"
  Xvfb -displayfd 3 -screen 0 "${size}x${E2E_DEPTH:-24}" -nolisten tcp -noreset "$@" 3>"$display_file" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
  done
  [[ -s "$display_file" ]] || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
  if [[ "${MQ_E2E_WM:-}" == openbox ]]; then e2e_start_wm; fi
}

# e2e_start_wm: openbox, waited for until it manages the screen; nothing
# when a window manager already does. MQ_E2E_WM=openbox starts it with
# every X server, so that every script runs under a window manager.
e2e_start_wm() {
  local i
  [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]] && return 0
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  e2e_fail "openbox did not start"
}

# e2e_start PROGRAM ARGS...: runs it with its output in $E2E_OUT; sets E2E_APP_PID.
e2e_start() {
  : >"$E2E_OUT"
  "$@" >"$E2E_OUT" 2>"$E2E_TMP/app.err" &
  E2E_APP_PID=$!
  E2E_PIDS+=("$E2E_APP_PID")
}

# e2e_wait_window NAME [SECONDS]: prints the id of the window titled exactly NAME.
e2e_wait_window() {
  local name="$1" limit="${2:-20}" id i
  for ((i = 0; i < limit * 10; i++)); do
    id="$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)"
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "no window named '$name'"
}

# e2e_wait_gone NAME [SECONDS]: waits until no visible window is titled NAME.
e2e_wait_gone() {
  local name="$1" limit="${2:-10}" i
  for ((i = 0; i < limit * 10; i++)); do
    xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  e2e_fail "window '$name' is still there"
}

# e2e_wait_line REGEX [SECONDS]: waits until the program printed a matching line.
e2e_wait_line() {
  local pattern="$1" limit="${2:-10}" i
  for ((i = 0; i < limit * 10; i++)); do
    grep -Eq -- "$pattern" "$E2E_OUT" && return 0
    sleep 0.1
  done
  e2e_fail "no output line matching '$pattern'"
}

# e2e_wait_more REGEX COUNT [SECONDS]: waits until more than COUNT lines match.
e2e_wait_more() {
  local pattern="$1" count="$2" limit="${3:-10}" i
  for ((i = 0; i < limit * 10; i++)); do
    (($(grep -Ec -- "$pattern" "$E2E_OUT" || true) > count)) && return 0
    sleep 0.1
  done
  e2e_fail "no new output line matching '$pattern'"
}

# e2e_count REGEX: how many output lines match.
e2e_count() { grep -Ec -- "$1" "$E2E_OUT" || true; }

# e2e_wait_exit [SECONDS]: waits for the program to end; sets E2E_EXIT_CODE.
e2e_wait_exit() {
  local limit="${1:-10}" i
  for ((i = 0; i < limit * 10; i++)); do
    if ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
      E2E_EXIT_CODE=0
      wait "$E2E_APP_PID" || E2E_EXIT_CODE=$?
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the program did not exit"
}

# e2e_geometry ID: sets E2E_X E2E_Y E2E_W E2E_H (client area, root coordinates).
e2e_geometry() {
  local info
  info="$(xwininfo -id "$1")"
  E2E_X="$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")"
  E2E_Y="$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")"
  E2E_W="$(awk '/^ *Width:/ {print $2}' <<<"$info")"
  E2E_H="$(awk '/^ *Height:/ {print $2}' <<<"$info")"
}

# e2e_frame ID: sets E2E_X E2E_Y E2E_W E2E_H to the window with the frame its
# window manager drew round it (_NET_FRAME_EXTENTS), root coordinates.
e2e_frame() {
  local extents left=0 right=0 top=0 bottom=0
  e2e_geometry "$1"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true)"
  if [[ "$extents" =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]]; then
    left="${BASH_REMATCH[1]}" right="${BASH_REMATCH[2]}"
    top="${BASH_REMATCH[3]}" bottom="${BASH_REMATCH[4]}"
  fi
  E2E_X=$((E2E_X - left)) E2E_Y=$((E2E_Y - top))
  E2E_W=$((E2E_W + left + right)) E2E_H=$((E2E_H + top + bottom))
}

# e2e_screenshot FILE: the whole screen.
e2e_screenshot() { import -window root "$1"; }

# e2e_pixel FILE X Y: the pixel as rrggbb.
e2e_pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}

# e2e_click ID X Y [BUTTON]: moves the pointer to client (X, Y) of window ID and clicks.
e2e_click() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.2
  xdotool click "${4:-1}"
}

# e2e_key ID KEY: gives window ID the keyboard focus and presses KEY.
e2e_key() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
  xdotool key "$2"
}
