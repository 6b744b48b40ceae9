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

# The prefix is ready once its marker exists; the marker is written only after
# wineboot has finished and its registry is on disk.
ready=$WINEPREFIX/.tintrel-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '
    if [ ! -f "$1" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null || true
      wineserver -w
      touch "$1"
    fi' sh "$ready"
fi
wineserver -p60 >/dev/null 2>&1 </dev/null || true
exec wine "$@"
