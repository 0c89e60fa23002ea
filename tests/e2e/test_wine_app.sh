# The Windows executable under Wine, a second implementation of the API it
# calls, on a private X server with openbox and a private Wine prefix: the
# window and its frame, every page, the world clocks' hours against date(1),
# the alarm and countdown boxes, and a clean end when the window manager
# closes it, with no Wine process left behind.
# Screenshots of every page are kept in build/windows/e2e-shots/test_wine_app.
MQ_WINDOWS_EXE="${MQ_WINDOWS_EXE:-$(dirname "$0")/../../build/windows/MarbelquistClock.exe}"
MQ_BIN_DIR="$(cd "$(dirname "$MQ_WINDOWS_EXE")" && pwd)"
export MQ_WINDOWS_EXE MQ_BIN_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/app.sh"

[[ -f "$MQ_WINDOWS_EXE" ]] || e2e_fail "no Windows executable at $MQ_WINDOWS_EXE"
WINE=/usr/lib/wine/wine64
[[ -x "$WINE" ]] || WINE="$(command -v wine64 || command -v wine)" || e2e_fail "Wine is not installed"

# Wine's processes end with its server, before the X server goes; only this
# test's own prefix is touched.
unset WINEPREFIX
WINE_PREFIX="$E2E_TMP/prefix"
wine_cleanup() {
  [[ -d "$WINE_PREFIX" ]] || return 0
  WINEPREFIX="$WINE_PREFIX" wineserver -k 2>/dev/null || true
  WINEPREFIX="$WINE_PREFIX" timeout 20 wineserver -w 2>/dev/null || true
}
trap 'wine_cleanup; e2e_cleanup' EXIT

# wine_processes: the pids of processes running in this test's prefix.
wine_processes() {
  local dir
  for dir in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINE_PREFIX" && echo "${dir#/proc/}"
  done
  return 0
}

ALARM_BOX="MarbelquistClock - Alarm"
TIMER_BOX="MarbelquistClock - Timer Complete"

e2e_start_x 1920x1080
e2e_start_wm
# Set after the X server and openbox start, so that only Wine's processes
# carry the prefix.
export WINEPREFIX="$WINE_PREFIX"
export WINEDEBUG=-all
# No .NET or Gecko installers (they would open dialogs and wait), and no
# menu entries written into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
SECONDS=0
"$WINE" wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot failed: $(tail -n 5 "$E2E_TMP/wineboot.log")"
e2e_pass "a private Wine prefix in ${SECONDS} s"

# The alarm editor starts at the next hour and the minute of the start: start
# early enough in a minute to know which.
(($(date +%-S) <= 50)) || sleep $((61 - $(date +%-S)))
read -r launch_h launch_m <<<"$(date +'%-H %-M')"
e2e_start "$WINE" "$MQ_WINDOWS_EXE"
MQ_WIN="$(e2e_wait_window "$MQ_TITLE" 60)"
[[ "$(date +'%-H %-M')" == "$launch_h $launch_m" ]] || e2e_fail "the clock took more than ten seconds to open"
mq_wait_pixel 100 2 "$C_ACCENT" 30 >/dev/null

# A click reaches a Wine window reliably once it is active.
wine_click() {
  xdotool windowactivate --sync "$MQ_WIN" 2>/dev/null || true
  mq_click "$@"
}
wine_select_page() {
  local t
  t="$(mq_nav_top "$1")"
  wine_click 100 $((t + 22))
  mq_wait_pixel 15 $((t + 20)) "$C_ACCENT" 20
}
# box_count TITLE: how many visible windows have that title.
box_count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# --- The window -------------------------------------------------------------
# Wine's frame is thinner than Windows 10's 16 x 39, so the client area of the
# 1210 x 850 window is a little larger than 1194 x 811.
e2e_geometry "$MQ_WIN"
W=$((E2E_W - 272))
H=$((E2E_H - 152))
((E2E_W >= 1194 && E2E_W < 1210 && E2E_H >= 811 && E2E_H < 850)) ||
  e2e_fail "client area is ${E2E_W}x${E2E_H}"
e2e_pass "'$MQ_TITLE' opens with a ${E2E_W} x ${E2E_H} client area"

start="$(mq_shot start)"
# x y colour what
probes=(
  "0 0 $C_ACCENT accent strip, first pixel"
  "214 4 $C_ACCENT accent strip, last pixel"
  "107 5 $C_SIDEBAR sidebar just below the strip"
  "215 2 $C_APP_BG background just right of the strip"
  "5 100 $C_SIDEBAR sidebar, left column"
  "214 600 $C_SIDEBAR sidebar, right column"
  "100 $((E2E_H - 1)) $C_SIDEBAR sidebar, bottom row"
  "215 600 $C_APP_BG background just right of the sidebar"
  "25 56 $C_ACCENT logo badge, left edge"
  "66 56 $C_ACCENT logo badge, right edge"
  "46 35 $C_ACCENT logo badge, top edge"
  "46 76 $C_ACCENT logo badge, bottom edge"
  "24 56 $C_SIDEBAR left of the badge"
  "67 56 $C_SIDEBAR right of the badge"
  "15 $(($(mq_nav_top 0) + 20)) $C_ACCENT the dashboard's marker"
  "15 $(($(mq_nav_top 1) + 20)) $C_SIDEBAR no marker on the world clocks' entry"
)
for probe in "${probes[@]}"; do
  read -r x y colour what <<<"$probe"
  mq_expect_pixel "$start" "$x" "$y" "$colour" "$what"
done
e2e_pass "accent strip, sidebar, logo badge, background and marker in their palette colours"

# --- Every page -------------------------------------------------------------
title_region() { mq_region "$1" 245 25 $((E2E_W - 27)) 95; }
declare -A page_title
page_title[0]="$(title_region "$start")"
selected=0
for i in 1 2 3 4 5 0; do
  shot="$(wine_select_page "$i")"
  old_t="$(mq_nav_top "$selected")"
  mq_expect_pixel "$shot" 15 $((old_t + 20)) "$C_SIDEBAR" "entry $selected's marker after selecting $i"
  # The page itself must follow: its header is drawn in the same paint.
  title="$(mq_wait_region_changes "${page_title[$selected]}" 245 25 $((E2E_W - 27)) 95 10)"
  [[ -z "${page_title[$i]:-}" || "$(title_region "$title")" == "${page_title[$i]}" ]] ||
    e2e_fail "page $i's header changed between visits (see $title)"
  page_title[$i]="$(title_region "$title")"
  sleep 0.5  # the rest of the page, for looking at
  mv "$(mq_shot)" "$MQ_SHOTS/page-$i.png"
  selected="$i"
done
[[ "$(printf '%s\n' "${page_title[@]}" | sort -u | wc -l)" == 6 ]] || e2e_fail "two pages share a header"
e2e_pass "every entry moves the marker and shows its own page"

# --- World clocks -------------------------------------------------------------
# The cards' times are checked glyph by glyph: every card's "hh:mm" is split
# into its glyphs (runs of inked columns), and each character date(1) gives
# for that card must look the same wherever it appears, and different
# characters different, across all nine cards.
zones=(America/New_York America/Los_Angeles Europe/London Europe/Paris Europe/Berlin
  Asia/Tokyo Asia/Singapore Australia/Sydney UTC)
card_w=$(((W - 32) / 3))
card_h=$(((H - 32) / 3 < 206 ? (H - 32) / 3 : 206))

# glyphs FILE L T R B: a digest of each glyph in the region, left to right.
glyphs() {
  local file="$1" l="$2" t="$3" w=$(($4 - $2)) h=$(($5 - $3)) a b
  convert "$file" -crop "${w}x${h}+${l}+${t}" +repage -colorspace gray -threshold 50% \
    -scale "${w}x1!" txt:- |
    awk -F'[,:]' 'NR > 1 { ink = ($0 !~ /#000000/); if (ink && start < 0) start = $1
      if (!ink && start >= 0) { print start, $1 - 1; start = -1 } }
      BEGIN { start = -1 } END { if (start >= 0) print start, $1 }' |
    while read -r a b; do
      convert "$file" -crop "$((b - a + 1))x${h}+$((l + a))+${t}" +repage rgb:- | md5sum | cut -c1-12
    done
}

wine_select_page 1 >/dev/null
for attempt in 1 2 3; do
  before="$(date -u +%H%M)"
  texts=()
  for zone in "${zones[@]}"; do texts+=("$(TZ="$zone" date +%I:%M)"); done
  shot="$(mq_shot world-clocks)"
  [[ "$(date -u +%H%M)" == "$before" ]] && break
  ((attempt < 3)) || e2e_fail "the minute kept turning over"
done
declare -A look
for i in "${!zones[@]}"; do
  left=$((245 + (i % 3) * (card_w + 16)))
  top=$((125 + (i / 3) * (card_h + 16)))
  mapfile -t seen < <(glyphs "$shot" $((left + 19)) $((top + 78)) $((left + card_w - 11)) $((top + 140)))
  text="${texts[i]}"
  ((${#seen[@]} == ${#text})) ||
    e2e_fail "${zones[i]}'s card shows ${#seen[@]} glyphs where date says '$text' (see $shot)"
  for ((k = 0; k < ${#text}; k++)); do
    c="${text:k:1}"
    [[ -z "${look[$c]:-}" || "${look[$c]}" == "${seen[k]}" ]] ||
      e2e_fail "${zones[i]}'s card does not show '$text' (glyph $((k + 1)), see $shot)"
    look[$c]="${seen[k]}"
  done
done
[[ "$(printf '%s\n' "${look[@]}" | sort -u | wc -l)" == "${#look[@]}" ]] ||
  e2e_fail "two different characters look the same (see $shot)"
e2e_pass "the world clocks show New York ${texts[0]}, Tokyo ${texts[5]} and their seven neighbours as date does"

# --- An alarm for this minute rings once --------------------------------------
wine_select_page 4 >/dev/null
e=$((W / 2))
H_DOWN=($((e + 112)) 287)
H_UP=($((e + 194)) 287)
M_DOWN=($((e + 276)) 287)
M_UP=($((e + 358)) 287)
ADD=($((W + 140)) 296)
press() { local n; for ((n = 0; n < $3; n++)); do wine_click "$1" "$2"; done; }
start_h=$(((launch_h + 1) % 24))
start_m=$launch_m
rang=no
for attempt in 1 2 3; do
  read -r h m s <<<"$(date +'%H %M %S')"
  if ((10#$s > 40)); then
    sleep $((61 - 10#$s))
    continue
  fi
  h=$((10#$h))
  m=$((10#$m))
  # Steps from where the editor is.
  dh=$(((h - start_h + 24) % 24))
  dm=$(((m - start_m + 60) % 60))
  if ((dh <= 12)); then press "${H_UP[@]}" "$dh"; else press "${H_DOWN[@]}" $((24 - dh)); fi
  if ((dm <= 30)); then press "${M_UP[@]}" "$dm"; else press "${M_DOWN[@]}" $((60 - dm)); fi
  start_h=$h
  start_m=$m
  [[ "$(date +%H%M)" == "$(printf '%02d%02d' "$h" "$m")" ]] || continue
  wine_click "${ADD[@]}"
  box="$(e2e_wait_window "$ALARM_BOX" 10)"
  rang=yes
  break
done
[[ "$rang" == yes ]] || e2e_fail "could not set the editor within one minute"
sleep 1
(($(box_count "$ALARM_BOX") == 1)) || e2e_fail "$(box_count "$ALARM_BOX") alarm boxes are open"
mq_shot alarm-box >/dev/null
e2e_key "$box" Return
e2e_wait_gone "$ALARM_BOX" 20
sleep 2
(($(box_count "$ALARM_BOX") == 0)) || e2e_fail "the alarm rang again in its minute"
e2e_pass "an alarm set for the current minute rings in one '$ALARM_BOX' box; Enter closes it"

# --- The 1 MIN countdown ends in one box ----------------------------------------
wine_select_page 3 >/dev/null
preset_w=$(((W - 165) / 6))
controls=$(((W - 676) / 2 + 245))
wine_click $((305 + preset_w / 2)) 516
wine_click $((controls + 424)) 605
SECONDS=0
box="$(e2e_wait_window "$TIMER_BOX" 120)"
((SECONDS >= 50)) || e2e_fail "the countdown ended after $SECONDS s"
sleep 1
(($(box_count "$TIMER_BOX") == 1)) || e2e_fail "$(box_count "$TIMER_BOX") completion boxes are open"
mq_shot timer-box >/dev/null
e2e_key "$box" Return
e2e_wait_gone "$TIMER_BOX" 20
sleep 1
(($(box_count "$TIMER_BOX") == 0)) || e2e_fail "a second completion box opened"
e2e_pass "the 1 MIN countdown ends in one '$TIMER_BOX' box after ${SECONDS} s; Enter closes it"

# --- Closing from the window manager ---------------------------------------------
xdotool windowactivate --sync "$MQ_WIN" 2>/dev/null || true
sleep 0.5
xdotool key alt+F4
e2e_wait_exit 30
[[ "$E2E_EXIT_CODE" == 0 ]] || e2e_fail "exit code $E2E_EXIT_CODE; stderr: $(tail -n 20 "$E2E_TMP/app.err")"
e2e_wait_gone "$MQ_TITLE" 10
# Wine's server and helpers end a few seconds after the last program.
timeout 30 wineserver -w 2>/dev/null || true
left="$(wine_processes)"
[[ -z "$left" ]] || e2e_fail "Wine processes left: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
e2e_pass "closed by the window manager, it exits with 0 and no Wine process is left"
