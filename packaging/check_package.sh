#!/usr/bin/env bash
# Checks the installation as a user gets it, from an existing build (tools/test.sh's build/):
#  1. cmake --install into a scratch prefix (with a space in its name) that is then moved: the
#     programs still find their libraries, the desktop entry and the user service name the
#     program, and
#     packaging/uninstall.sh leaves no file behind;
#  2. cpack -G DEB: lintian finds no error, desktop-file-validate and appstreamcli validate
#     pass, the bash completion offers the commands and setting names;
#  3. the package installed with apt: vellora-ctl --help and vellora --version from the PATH,
#     the installed vellora started on the virtual desktop from a folder that is not the build
#     folder shows its first picture; the package removed: nothing of it is left on the system,
#     the user's settings stay.
# As root (it installs and removes the package), on a machine where vellora is not installed.
# Usage: packaging/check_package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
build="$(cd "${1:-build}" && pwd)"

fail() {
  echo "check_package: $*" >&2
  exit 1
}
step() { echo "-- $*"; }

[ "$(id -u)" -eq 0 ] || fail "run me as root: I install and remove the package"
if grep -q "install ok installed" <<<"$(dpkg-query -W -f='${Status}' vellora 2>/dev/null)"; then
  fail "a vellora package is installed already; remove it first (apt remove vellora)"
fi

work="$(mktemp -d /tmp/vellora-package-check.XXXXXX)"
show_pid=""
package_installed=0
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
  if [ "$package_installed" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vellora >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The files every installation holds, below its prefix.
expected_files=(
  bin/vellora bin/vellora-ctl
  lib/vellora/libvplatform.so lib/vellora/libzindel.so
  share/vellora/help/index.html
  share/applications/vellora.desktop
  share/metainfo/org.example.vellora.metainfo.xml
  share/bash-completion/completions/vellora-ctl
  share/doc/vellora/copyright
)

# ---- 1. cmake --install, moved ---------------------------------------------------------------
step "cmake --install into a scratch prefix"
cmake --install "$build" --prefix "$work/scratch prefix" >"$work/install.log"
for file in "${expected_files[@]}" share/man/man1/vellora.1 share/man/man1/vellora-ctl.1 \
            share/systemd/user/vellora.service; do
  [ -f "$work/scratch prefix/$file" ] || fail "cmake --install: no $file"
done
for size in $(sed -n 's/.*kProgramIconSizes\[\] *= *{\([0-9, ]*\)}.*/\1/p' res/program_resources.h | tr -d ' ' | tr , ' '); do
  [ -f "$work/scratch prefix/share/icons/hicolor/${size}x${size}/apps/vellora.png" ] || fail "no ${size}x${size} icon"
done
grep -qxF "Exec=\"$work/scratch prefix/bin/vellora\"" "$work/scratch prefix/share/applications/vellora.desktop" \
  || fail "the desktop entry does not start $work/scratch prefix/bin/vellora"
desktop-file-validate "$work/scratch prefix/share/applications/vellora.desktop"
grep -qxF "ExecStart=\"$work/scratch prefix/bin/vellora\"" "$work/scratch prefix/share/systemd/user/vellora.service" \
  || fail "the user service does not start $work/scratch prefix/bin/vellora"
mv "$work/scratch prefix" "$work/moved prefix"
for program in vellora vellora-ctl; do
  libraries="$(ldd "$work/moved prefix/bin/$program")"
  grep -q "libvplatform.so => $work/moved prefix/bin/../lib/vellora/libvplatform.so" <<<"$libraries" \
    || fail "moved $program does not find its platform library: $libraries"
  ! grep -q "not found" <<<"$libraries" || fail "moved $program misses a library: $libraries"
done
grep -q "^Vellora " <<<"$("$work/moved prefix/bin/vellora" --version)" || fail "moved vellora --version"
grep -q "^Usage: vellora-ctl" <<<"$("$work/moved prefix/bin/vellora-ctl" --help)" || fail "moved vellora-ctl --help"
bash packaging/uninstall.sh "$work/moved prefix"
left="$(find "$work/moved prefix" -not -type d)"
[ -z "$left" ] || fail "packaging/uninstall.sh left: $left"

# ---- 2. the package --------------------------------------------------------------------------
step "cpack -G DEB"
rm -f "$build"/vellora_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/vellora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls "$build"/*.deb 2>/dev/null))"
echo "   $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $(dpkg-deb -f "$deb" Depends)"
step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.log" || fail "lintian reports errors"

mkdir -p "$work/contents"
dpkg-deb -x "$deb" "$work/contents"
step "desktop-file-validate, appstreamcli validate"
desktop-file-validate "$work/contents/usr/share/applications/vellora.desktop"
appstreamcli validate --no-net "$work/contents/usr/share/metainfo/org.example.vellora.metainfo.xml"

# ---- 3. installed, run, removed ---------------------------------------------------------------
step "apt-get install the package"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "the package does not install"; }
package_installed=1
dpkg-query -L vellora >"$work/package-files"
for file in "${expected_files[@]}" share/man/man1/vellora.1.gz share/man/man1/vellora-ctl.1.gz \
            lib/systemd/user/vellora.service; do
  [ -f "/usr/$file" ] || fail "the package holds no /usr/$file"
done
grep -qx "ExecStart=/usr/bin/vellora" /usr/lib/systemd/user/vellora.service || fail "the service's ExecStart"

# The user: a home of their own, the virtual desktop, a folder that is not the build folder.
home="$work/home"
mkdir -p "$home" "$work/run" "$work/snapshots" "$work/pictures" "$work/elsewhere"
chmod 700 "$work/run"
as_user() {
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" \
    VELLORA_DESKTOP=virtual VELLORA_SNAPSHOT_DIR="$work/snapshots" "$@")
}
step "the installed vellora-ctl and vellora"
as_user vellora-ctl --help >"$work/ctl-help.txt" || fail "vellora-ctl --help failed"
grep -q "^Usage: vellora-ctl" "$work/ctl-help.txt" || fail "vellora-ctl --help: $(head -3 "$work/ctl-help.txt")"
as_user vellora --version
status=0
as_user vellora --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "vellora --no-such-option ended with $status, not 2"

step "the bash completion"
completions() {
  as_user bash -c 'source /usr/share/bash-completion/completions/vellora-ctl
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vellora_ctl; printf "%s\n" "${COMPREPLY[@]}"' completion "$@"
}
offered="$(completions vellora-ctl "")"
for command in next previous status get set list --help; do
  grep -qx -- "$command" <<<"$offered" || fail "completion: no command $command in: $offered"
done
[ "$(completions vellora-ctl get Path)" = 'Path\ of\ Wallpaper' ] || fail "completion: get Path -> $(completions vellora-ctl get Path)"
[ "$(completions vellora-ctl set '"Path o')" = 'Path of Wallpaper' ] || fail "completion: set \"Path o"

step "the installed vellora shows its first picture on the virtual desktop"
# One picture the size of the virtual screen in one colour: the screen's centre shows it.
convert -size 1024x768 "xc:rgb(200,40,120)" "$work/pictures/first.png"
as_user vellora-ctl set "Path of Wallpaper" "$work/pictures"
as_user vellora-ctl set Interval 60  # minutes, the longest the options page offers: the first picture stays
(cd "$work/elsewhere" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" \
  VELLORA_DESKTOP=virtual VELLORA_SNAPSHOT_DIR="$work/snapshots" vellora >"$work/show.log" 2>&1) &
show_pid=$!
centre=""
for _ in $(seq 1 300); do
  if [ -f "$work/snapshots/desktop.png" ]; then
    centre="$(convert "$work/snapshots/desktop.png" -crop 1x1+512+384 -depth 8 txt:- 2>/dev/null | tail -1)"
    case "$centre" in *"(200,40,120)"*) break ;; esac
  fi
  kill -0 "$show_pid" 2>/dev/null || { cat "$work/show.log"; fail "the show ended by itself"; }
  sleep 0.1
done
case "$centre" in *"(200,40,120)"*) ;; *) cat "$work/show.log"; fail "the first picture did not show: centre $centre" ;; esac
echo "   the screen's centre: ${centre#*: }"
status_text="$(as_user vellora-ctl status)"
grep -qx "picture: $work/pictures/first.png" <<<"$status_text" || fail "vellora-ctl status: $status_text"
kill -TERM "$show_pid"
status=0
wait "$show_pid" || status=$?
show_pid=""
[ "$status" -eq 0 ] || { cat "$work/show.log"; fail "the show ended with $status after SIGTERM"; }

step "apt-get remove"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vellora >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "the package does not go"; }
package_installed=0
if grep -q "installed\|config-files" <<<"$(dpkg-query -W -f='${Status}' vellora 2>/dev/null)"; then
  fail "dpkg still knows vellora: $(dpkg-query -W -f='${Status}' vellora)"
fi
while read -r path; do
  if [ -e "$path" ] && ! [ -d "$path" ]; then fail "left behind: $path"; fi
done <"$work/package-files"
for folder in /usr/lib/vellora /usr/share/vellora /usr/share/doc/vellora; do
  [ ! -e "$folder" ] || fail "left behind: $folder"
done
grep -q '"Path of Wallpaper"' "$home/.config/vellora/user.reg" || fail "the user's settings went with the package"
echo "package check: all passed"
