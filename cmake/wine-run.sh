#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: CTest's emulator in the Windows cross
# build. Runs PROGRAM under Wine in the private prefix PREFIX (made once, under
# a lock, so parallel tests do not race to create it), quietly, and passes the
# program's exit code through. A wineserver kept for a minute after the last
# program saves its start-up between the suites.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG=-all
# No display: Wine must not try to open windows or ask to install Mono/Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null || true
      wineserver -w
    fi'
fi
wineserver -p60 >/dev/null 2>&1 </dev/null || true
exec wine "$@"
