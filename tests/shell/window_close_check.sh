#!/bin/sh
# Runs the real program under a virtual X server and closes its window the way
# a window manager does, once while it is loading and once after; each time
# the process must end within 5 s with exit code 0.
# Usage: window_close_check.sh PATH_TO_QUIVA
set -eu
quiva=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
tmp=$(mktemp -d)
xvfb_pid=""
quiva_pid=""
cleanup() {
  [ -n "$quiva_pid" ] && kill "$quiva_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

Xvfb -screen 0 1600x1000x24 -nolisten tcp -displayfd 3 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
i=0
until [ -s "$tmp/display" ]; do
  i=$((i + 1))
  [ $i -le 100 ] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$tmp/display")"
export QUIVA_PING_HOST=127.0.0.1
unset QT_QPA_PLATFORM

loaded() {
  # The active hardware tab shows through once the loading overlay is gone.
  import -window "$1" -crop "1x1+$(($2 - 630))+15" txt:- 2>/dev/null | grep -q 'srgb(0,255,65)'
}

for when in loading loaded; do
  cd "$(dirname "$quiva")"
  "$quiva" >"$tmp/out" 2>"$tmp/err" &
  quiva_pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$quiva_pid" --name QUIVA | head -n 1)
  [ -n "$wid" ] || { echo "no window appeared" >&2; exit 1; }
  if [ "$when" = loaded ]; then
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    i=0
    until loaded "$wid" "$WIDTH"; do
      i=$((i + 1))
      [ $i -le 240 ] || { echo "loading did not finish" >&2; cat "$tmp/out" "$tmp/err" >&2; exit 1; }
      sleep 0.25
    done
  else
    sleep 0.3
  fi
  "$scripts/x11-close-window" "$wid"
  i=0
  while kill -0 "$quiva_pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 50 ] || { echo "still running 5 s after its window was closed ($when)" >&2; exit 1; }
    sleep 0.1
  done
  rc=0
  wait "$quiva_pid" || rc=$?
  quiva_pid=""
  echo "closed while $when: exit code $rc"
  [ "$rc" -eq 0 ] || { cat "$tmp/err" >&2; exit 1; }
done
