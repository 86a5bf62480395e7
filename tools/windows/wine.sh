#!/usr/bin/env bash
# Runs a Windows program in a private Wine session (tools/windows/wine-session.sh),
# with the program's exit code.
# Usage: wine.sh <session folder> <program.exe> [arguments...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/wine-environment.sh" "$(realpath -m "$1")"
shift
exec /usr/lib/wine/wine64 "$@"
