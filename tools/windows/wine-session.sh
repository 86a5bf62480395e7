#!/usr/bin/env bash
# A private Wine session for the Windows tests: its own prefix and its own X server,
# both inside <session folder>, with a persistent Wine server so that each program
# starts quickly.
#   wine-session.sh start <session folder>   makes the prefix once, starts Xvfb and the Wine server
#   wine-session.sh stop <session folder>    ends both
# tools/windows/wine.sh runs a program in the session.
set -euo pipefail

command=$1
session=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
source "$here/wine-environment.sh" "$session"

stop() {
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    if [ -f "$session/xvfb.pid" ]; then
        kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true
        rm -f "$session/xvfb.pid" "$session/display"
    fi
}

case $command in
start)
    stop
    mkdir -p "$session"
    # The server picks a free display itself and names it on the descriptor.
    exec {fd}> "$session/display.tmp"
    setsid Xvfb -displayfd "$fd" -screen 0 2400x1600x24 -nolisten tcp > "$session/xvfb.log" 2>&1 &
    echo $! > "$session/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$session/display.tmp" ] && break
        sleep 0.1
    done
    exec {fd}>&-
    [ -s "$session/display.tmp" ] || { echo "Xvfb did not start: $(cat "$session/xvfb.log")" >&2; exit 1; }
    echo ":$(tr -d '\n' < "$session/display.tmp")" > "$session/display"
    rm -f "$session/display.tmp"
    export DISPLAY=$(cat "$session/display")

    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        /usr/lib/wine/wine64 wineboot --init > "$session/wineboot.log" 2>&1 < /dev/null
        /usr/lib/wine/wineserver64 -w
    fi
    setsid /usr/lib/wine/wineserver64 --persistent > /dev/null 2>&1 < /dev/null &
    # Wine's own services start with the first program and keep its output open:
    # they start here, so that no test's output stays open after it has ended.
    /usr/lib/wine/wine64 wineboot > "$session/services.log" 2>&1 < /dev/null
    echo "Wine session on $DISPLAY, prefix $WINEPREFIX"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: wine-session.sh start|stop <session folder>" >&2
    exit 2
    ;;
esac
