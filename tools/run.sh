#!/usr/bin/env bash
# Sets everything up and starts Vellora. Without a display it runs on the virtual desktop and
# keeps its screen as desktop.png (see the README's "Run it"); Ctrl+C ends the show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build >&2

settings="${XDG_CONFIG_HOME:-$HOME/.config}/vellora/user.reg"
if ! grep -qs '^"Path of Wallpaper"=' "$settings"; then
  echo "No picture folder set yet: the show uses its two built-in pictures." >&2
  echo "Set one in $settings (see the README's \"Run it\")." >&2
fi
if [ -n "${VELLORA_SNAPSHOT_DIR:-}" ]; then
  snapshots="$VELLORA_SNAPSHOT_DIR"
elif [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  snapshots="$XDG_RUNTIME_DIR/vellora"
else
  snapshots="/tmp/vellora-$(id -u)"
fi
if [ "${VELLORA_DESKTOP:-}" = virtual ] || [ -z "${DISPLAY:-}" ]; then
  echo "Virtual desktop: the screen is kept as $snapshots/desktop.png. Ctrl+C ends the show." >&2
fi
exec ./build/vellora "$@"
