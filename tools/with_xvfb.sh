#!/usr/bin/env bash
# Runs a command on a private Xvfb display (a free one, picked by the server itself) and stops
# the server afterwards. The server and the command end with this script, however it ends
# (see tools/tie_children.sh). Usage: tools/with_xvfb.sh [-s WxHxD] command [arguments...]
set -euo pipefail
source "$(dirname "$0")/tie_children.sh"
screen="1920x1080x24"
if [ "${1:-}" = "-s" ]; then
  screen="$2"
  shift 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_xvfb: Xvfb is not installed" >&2
  exit 1
fi
numberfile=$(mktemp)
start_tied Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$numberfile" 2>/dev/null </dev/null
server=$tied_pid
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberfile"' EXIT
for _ in $(seq 100); do
  [ -s "$numberfile" ] && break
  sleep 0.05
done
if [ ! -s "$numberfile" ]; then
  echo "with_xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$numberfile")"
status=0
run_tied "$@" || status=$?
exit "$status"
