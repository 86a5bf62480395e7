#!/usr/bin/env bash
# Runs a Linux program in the environment of a private Wine session
# (tools/windows/wine-session.sh): its X server and its prefix.
# Usage: in-session.sh <session folder> <program> [arguments...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/wine-environment.sh" "$(realpath -m "$1")"
shift
exec "$@"
