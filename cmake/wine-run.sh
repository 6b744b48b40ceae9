#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: CTest's emulator in the Windows cross
# build. Runs PROGRAM under Wine in the private prefix PREFIX, quietly, and
# passes the program's exit code through.
#
# The prefix is made once, and the wineserver with Wine's own background
# processes is started here with no standard streams of the caller and kept
# for a minute after the last program: a background process started by the
# program itself would hold CTest's output pipe open, and CTest would wait
# for it. Both happen under a lock, so parallel suites do not race.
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

mkdir -p "$(dirname "$WINEPREFIX")"
flock -o "$WINEPREFIX.lock" sh -c '
  exec </dev/null >/dev/null 2>&1
  if [ ! -f "$WINEPREFIX/.tintrel-ready" ]; then
    wineboot -i || true
    wineserver -w
    touch "$WINEPREFIX/.tintrel-ready"
  fi
  # Exit status 0: no server was running, this one is new; bring up the rest.
  if wineserver -p60; then
    wine cmd /c exit 0 || true
  fi'
exec wine "$@"
