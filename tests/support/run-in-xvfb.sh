#!/bin/sh
# Runs a command in a real X window: starts an Xvfb server of its own on a
# display number the server picks itself (-displayfd), so runs side by side
# never race for one, runs the command with DISPLAY set to it and stops the
# server when the command ends. Exits with the command's status; fails, saying
# why, when there is no Xvfb or it does not start.
#
#   run-in-xvfb.sh COMMAND [ARGUMENT...]
set -eu

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-in-xvfb: no Xvfb (Debian package xvfb, installed by tools/install-deps.sh)" >&2
    exit 1
fi

work=$(mktemp -d)
server=""
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server writes its display number, then a newline, to descriptor 3 once
# it accepts clients; it closes the pipe when it fails to start.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
server=$!
display=""
read -r display <"$work/display" || true
case "$display" in
'' | *[!0-9]*)
    echo "run-in-xvfb: Xvfb did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
    ;;
esac

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
