#!/usr/bin/env bash
# Runs a Windows executable under Wine in a throwaway prefix, with no display needed.
# Fails, saying so, where Wine cannot start.
set -euo pipefail
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "Wine is not installed ($wine is missing): the Windows tests cannot run." >&2
  exit 1
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
started=$(date +%s)
if ! "$wine" wineboot --init >/dev/null 2>&1; then
  echo "Wine cannot start on this machine (wineboot failed): the Windows tests did not run." >&2
  exit 1
fi
echo "Wine prefix ready in $(( $(date +%s) - started )) s"
"$wine" "$@"
