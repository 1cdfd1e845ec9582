#!/usr/bin/env bash
# Removes what `cmake --install build --prefix PREFIX` put below PREFIX, and the folders of
# its own that are left empty. The user's settings (~/.config/vellora/) and the autostart
# entry ("Run at Startup") stay.
# Usage: packaging/uninstall.sh PREFIX
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 PREFIX   (the prefix given to cmake --install, e.g. ~/.local)" >&2
  exit 2
fi
prefix="${1%/}"
[ -d "$prefix" ] || { echo "$0: no folder $prefix" >&2; exit 1; }

rm -f "$prefix/bin/vellora" "$prefix/bin/vellora-ctl"
rm -rf "$prefix/lib/vellora" "$prefix/share/vellora" "$prefix/share/doc/vellora"
rm -f "$prefix/share/applications/vellora.desktop" \
      "$prefix/share/metainfo/org.example.vellora.metainfo.xml" \
      "$prefix/share/man/man1/vellora.1" "$prefix/share/man/man1/vellora-ctl.1" \
      "$prefix/share/bash-completion/completions/vellora-ctl" \
      "$prefix/share/systemd/user/vellora.service" "$prefix/lib/systemd/user/vellora.service"
rm -f "$prefix"/share/icons/hicolor/*x*/apps/vellora.png

# The folders below the prefix's common ones that the installation may have made, deepest
# first, where nothing else is left in them.
for folder in share/icons/hicolor/*x*/apps share/icons/hicolor/*x* \
              share/bash-completion/completions share/bash-completion share/metainfo \
              share/systemd/user share/systemd lib/systemd/user lib/systemd share/man/man1; do
  for path in "$prefix"/$folder; do
    if [ -d "$path" ]; then rmdir --ignore-fail-on-non-empty "$path"; fi
  done
done
