#!/usr/bin/env bash
# Runs a Windows console program under Wine in a private, temporary prefix and
# exits with its exit code. Wine's own processes are ended before returning.
# Use: under-wine.sh PROGRAM.exe [ARGS...]
set -euo pipefail

export WINEPREFIX
WINEPREFIX="$(mktemp -d)/prefix"
export WINEDEBUG=-all
# No .NET or Gecko installers (they would open dialogs and wait), and no
# menu entries written into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine="$(command -v wine64 || command -v wine)"

finish() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$(dirname "$WINEPREFIX")"
}
trap finish EXIT

status=0
"$wine" "$@" || status=$?
exit "$status"
