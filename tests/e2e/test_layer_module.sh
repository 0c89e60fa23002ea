# Where the clock loads its Wayland module from: for a copy of the clock
# (not the installed one) only its own folder, never the library folder of
# the tree it was unpacked into, and never a folder or file another user
# could have written. A module that is missing or does not load says so in
# one line that does not blame the display. No display is needed: the module
# is opened before any connection is tried.
source "$(dirname "$0")/lib.sh"

umask 022  # the folders made here are the user's own, as an unpacked tree's are
arch="$(cc -print-multiarch 2>/dev/null || true)"
tree="$E2E_TMP/unpacked"
app="$tree/app"
mkdir -p "$app" "$tree/lib/$arch/marbelquist-clock" "$tree/lib/marbelquist-clock"
cp "$MQ_BIN_DIR/marbelquist-clock" "$app/"
mark="$E2E_TMP/planted-ran"
module="$app/marbelquist-wayland.so"

# A library whose constructor leaves a mark: it must never be loaded.
cat >"$E2E_TMP/planted.c" <<C
#include <stdio.h>
__attribute__((constructor)) static void planted(void) {
  FILE* f = fopen("$mark", "w");
  if (f) fclose(f);
}
C
cc -shared -fPIC -o "$E2E_TMP/planted.so" "$E2E_TMP/planted.c"

# run_clock [ENV...]: the copy, with no display anywhere; its stderr in $said.
run_clock() {
  said="$(env -u DISPLAY WAYLAND_DISPLAY=e2e-none XDG_RUNTIME_DIR="$E2E_TMP" "$@" \
            timeout 20 "$app/marbelquist-clock" 2>&1 >/dev/null)" && status=0 || status=$?
  [[ $status == 1 ]] || e2e_fail "exit status $status, said: $said"
}

# expect_one_line TEXT: stderr was exactly this one line.
expect_one_line() {
  [[ "$said" == "marbelquist-clock: $1" ]] || e2e_fail "said '$said', not '$1'"
}

not_loaded="the Wayland module at $module could not be loaded"

# ---- The unpacked tree's library folder is not where a copy looks ----------------
cp "$E2E_TMP/planted.so" "$tree/lib/$arch/marbelquist-clock/marbelquist-wayland.so"
cp "$E2E_TMP/planted.so" "$tree/lib/marbelquist-clock/marbelquist-wayland.so"
run_clock MARBELQUIST_BACKEND=wayland
[[ ! -e "$mark" ]] || e2e_fail "the module planted in the tree's library folder ran"
expect_one_line "$not_loaded: No such file or directory"
e2e_pass "a module planted in the unpacked tree's lib/ does not run; the missing one is named"

# Without a forced backend X11 is tried as usual, and only X11 is blamed.
run_clock
[[ "$said" == "marbelquist-clock: $not_loaded: No such file or directory
marbelquist-clock: no X display (DISPLAY is not set)" ]] || e2e_fail "said: $said"
e2e_pass "then X11 is tried, and the Wayland display is not blamed"

# ---- A module that does not load: one line, the display not blamed --------------------
: >"$module"
run_clock MARBELQUIST_BACKEND=wayland
expect_one_line "$not_loaded: file too short"
printf 'not a library at all, but long enough to have a header\n%.0s' {1..20} >"$module"
run_clock MARBELQUIST_BACKEND=wayland
expect_one_line "$not_loaded: invalid ELF header"
cp "$E2E_TMP/planted.so" "$module"  # a library, but no backend in it
run_clock MARBELQUIST_BACKEND=wayland
expect_one_line "$not_loaded: it has no Wayland backend in it"
rm -f "$mark"
e2e_pass "an empty, a garbage and a foreign module each say so in one line"

# ---- Nothing another user could have written --------------------------------------------
refused() {  # refused WHY: the planted module beside the clock was refused for WHY
  run_clock MARBELQUIST_BACKEND=wayland
  [[ ! -e "$mark" ]] || e2e_fail "the refused module ran ($1)"
  expect_one_line "$not_loaded: $1"
}
chmod g+w "$module"
refused "it can be written by other users"
chmod g-w,o+w "$module"
refused "it can be written by other users"
chmod o-w "$module"
chmod g+w "$app"
refused "its folder can be written by other users"
chmod g-w "$app"
if [[ $(id -u) == 0 ]]; then
  chown 54321 "$module"
  refused "it belongs to another user (uid 54321)"
  chown 0 "$module"
fi
e2e_pass "a module or folder writable by others, or another user's, is refused and named"

# ---- The real module beside the copy is the one loaded -------------------------------------
cp "$MQ_BIN_DIR/marbelquist-wayland.so" "$module"
run_clock MARBELQUIST_BACKEND=wayland
expect_one_line "cannot connect to Wayland display 'e2e-none'"
e2e_pass "the clock's own module beside it loads (and only then is the display tried)"
