# Sourced with the session folder: the environment of a private Wine session
# (tools/windows/wine-session.sh). No Mono or Gecko prompts and no audio drivers:
# programs see no sound card, as on a CI machine.
session=$1
export WINEPREFIX=$session/prefix
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
if [ -f "$session/display" ]; then
    DISPLAY=$(cat "$session/display")
    export DISPLAY
fi
