#!/usr/bin/env bash
# Runs a Windows executable under Wine in a throwaway prefix. With --display it runs on a
# virtual X display (xvfb-run), for programs that open windows; without, with no display.
# Fails, saying so, where Wine cannot start.
set -euo pipefail
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "Wine is not installed ($wine is missing): the Windows tests cannot run." >&2
  exit 1
fi
display=no
case "${1:-}" in
  --display)
    shift
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --on-display "$@" ;;
  --on-display)
    shift
    display=yes ;;
esac
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ "$display" = yes ] || unset DISPLAY WAYLAND_DISPLAY
started=$(date +%s)
if ! "$wine" wineboot --init >/dev/null 2>&1; then
  echo "Wine cannot start on this machine (wineboot failed): the Windows tests did not run." >&2
  exit 1
fi
if [ "$display" = yes ]; then
  # There is no window manager on the virtual display: without this, Wine waits two seconds
  # for one whenever a window is shown or hidden.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
echo "Wine prefix ready in $(( $(date +%s) - started )) s"
"$wine" "$@"
