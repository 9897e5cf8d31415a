#!/bin/sh
# Starts or stops the virtual display of one test fixture.
#   XvfbFixture.sh start <dir>   writes <dir>/display (the display number)
#                                and <dir>/pid
#   XvfbFixture.sh stop <dir>
# Local connections only: no TCP listener.
set -eu
Action=$1
Dir=$2
case "$Action" in
start)
  mkdir -p "$Dir"
  rm -f "$Dir/display" "$Dir/pid"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -ardelay 5000 -nolisten tcp 3>"$Dir/display" >"$Dir/xvfb.log" 2>&1 &
  echo $! >"$Dir/pid"
  i=0
  while [ ! -s "$Dir/display" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
      echo "Xvfb did not start" >&2
      cat "$Dir/xvfb.log" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
  ;;
stop)
  if [ -s "$Dir/pid" ]; then
    kill "$(cat "$Dir/pid")" 2>/dev/null || true
  fi
  rm -f "$Dir/display" "$Dir/pid"
  ;;
esac
