#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# install_test.sh BUILD_FOLDER: installs the build into a throw-away root, validates the
# desktop files, starts the installed programs as a user with a temporary home, then builds
# the Debian package, checks its contents and lintian's verdict, installs it with dpkg into
# another throw-away root (its postinst draws the skin set there), runs it and purges it.
set -euo pipefail

build=$(cd "$1" && pwd)
# As dpkg-buildpackage builds packages: folders made while staging take their mode from it.
umask 022
for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps lintian file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

app_id=com.corvanta.z310config
expected=(
  usr/bin/z310-config
  usr/bin/z310ctl
  usr/lib/z310/z310-config
  usr/lib/z310/z310ctl
  usr/lib/z310/Icon.ico
  usr/lib/z310/IconUnplug.ico
  lib/udev/rules.d/69-corvanta-z310.rules
  etc/xdg/autostart/$app_id.desktop
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/man/man1/z310ctl.1.gz
  usr/share/man/man1/z310-config.1.gz
  usr/share/bash-completion/completions/z310ctl
  usr/share/gnome-shell/extensions/z310-config@corvanta.com/metadata.json
  usr/share/gnome-shell/extensions/z310-config@corvanta.com/extension.js
  usr/share/kwin/scripts/z310-config-windows/metadata.json
  usr/share/kwin/scripts/z310-config-windows/contents/code/main.js
  usr/share/doc/z310/copyright
  usr/share/doc/z310/changelog.gz
  usr/share/doc/z310/README.md
  usr/share/doc/z310/docs/screenshots/performance.png
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/z310-config.png")
done
# cmake --install puts the drawn skin set in place; the package carries its generator and
# draws the set when it is installed.
drawn_skins=(usr/lib/z310/skins/skin_main.ini usr/lib/z310/skins/Z310/skin_keyboard.ini)

# Runs the installed programs of ROOT as a user whose home is HOME_DIR, with the program
# folder read-only as an installed one is, and checks where the settings went.
check_installed_run() {
  local root=$1 home=$2 xdg=$3
  local program=$root/usr/lib/z310
  chmod -R a-w "$program"
  local runtime=$work/runtime-$(basename "$home")
  mkdir -p "$home" "$runtime"
  chmod 700 "$runtime"
  local env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen)
  local settings=$home/.config/z310
  if [[ -n $xdg ]]; then
    env+=(XDG_CONFIG_HOME="$xdg")
    settings=$xdg/z310
  fi

  local info
  info=$("${env[@]}" "$root/usr/bin/z310ctl" --simulate info) || fail "z310ctl info failed"
  grep -qxF "settings folder	$settings/" <<<"$info" ||
    fail "z310ctl info does not name $settings/: $info"

  "${env[@]}" "$root/usr/bin/z310-config" Simulate Hide >"$work/gui.log" 2>&1 &
  pids+=($!)
  local gui=$!
  # Started once the profiles are written and the instance channel listens.
  local socket=$runtime/Corvanta_Z310-PWX_Semaphore.socket
  for _ in $(seq 1 300); do
    [[ -f $settings/Default5.Z310 && -S $socket ]] && break
    sleep 0.1
  done
  "${env[@]}" "$root/usr/bin/z310-config" Destroy || true
  for _ in $(seq 1 150); do
    kill -0 "$gui" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$gui" 2>/dev/null; then
    kill "$gui"
    fail "z310-config did not end on Destroy: $(cat "$work/gui.log")"
  fi
  wait "$gui" || true
  [[ -f $settings/Default5.Z310 ]] ||
    fail "z310-config wrote no profiles under $settings: $(cat "$work/gui.log")"
  [[ ! -e $program/config ]] || fail "settings written into the program folder $program"
  chmod -R u+w "$program"
}

echo "== cmake --install into a throw-away root"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for f in "${expected[@]}" "${drawn_skins[@]}"; do
  [[ -e $root/$f ]] || fail "cmake --install did not install /$f"
done
[[ ! -e $root/usr/lib/z310/z310-skin-gen ]] || fail "cmake --install installed the skin generator"

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" \
  "$root/etc/xdg/autostart/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx "Exec=z310-config Hide" "$root/etc/xdg/autostart/$app_id.desktop" ||
  fail "the autostart entry does not start the program hidden"

echo "== the installed layout as a user with a temporary home"
check_installed_run "$root" "$work/home-xdg" "$work/xdg-config"
check_installed_run "$root" "$work/home-plain" ""

echo "== the Debian package"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/z310-*.deb)
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
for f in "${expected[@]}" usr/lib/z310/z310-skin-gen usr/share/lintian/overrides/z310; do
  grep -qxF "$f" <<<"$listing" || fail "the package lacks /$f"
done
if grep -q '^usr/lib/z310/skins/' <<<"$listing"; then
  fail "the package carries the drawn skin set: $(grep -c '^usr/lib/z310/skins/' <<<"$listing") files"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libhidapi-hidraw0 libudev1 qt6-qpa-plugins qt6-wayland fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# Listed whole first: grep -q ends at its first match, and pipefail would count the
# writer's broken pipe as a failure.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in postinst prerm postrm; do
  grep -qx "./$script" <<<"$control" || fail "no $script"
done
echo "installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB, package $(stat -c %s "$deb") bytes"

echo "== lintian -I --pedantic"
lintian -I --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
# Any tag on the package, down to the pedantic ones, is a regression.
tags=$(grep -E '^[EWIPX]: z310' "$work/lintian.log" || true)
[[ -z $tags ]] || fail "lintian reports: $tags"

# Installs, runs and purges the package with dpkg in a throw-away root of its own, the
# maintainer scripts run outside a chroot (they address the root through DPKG_ROOT). A
# stand-in udevadm records what the scripts ask of udev; its daemon answers a ping while
# the file udev-up exists.
echo "== dpkg: install, run, purge"
dpkg_root=$work/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates" "$work/stub"
touch "$dpkg_root/var/lib/dpkg/status"
printf '%s\n' '#!/bin/sh' "echo \"\$*\" >>'$work/udevadm.log'" \
  "[ \"\$*\" != 'control --ping' ] || [ -e '$work/udev-up' ]" >"$work/stub/udevadm"
chmod +x "$work/stub/udevadm"
run_dpkg() {
  rm -f "$work/udevadm.log"
  PATH="$work/stub:$PATH" dpkg --root="$dpkg_root" --log=/dev/null --force-script-chrootless \
    --force-depends --force-not-root "$@" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
udev_calls() { cat "$work/udevadm.log" 2>/dev/null || true; }

# Without a udev daemon nothing is asked of it and nothing is said about it. Installed by an
# administrator whose umask keeps files to themselves: the drawn set is still everyone's.
(umask 077 && run_dpkg --install "$deb")
[[ $(udev_calls) == "control --ping" ]] ||
  fail "the postinst went on without a udev daemon: $(udev_calls)"
if grep -qiE 'udevadm|reload|fail|warn|error' "$work/dpkg.log"; then
  fail "installing said: $(cat "$work/dpkg.log")"
fi
# The set drawn at install time is the one the build drew.
diff -r "$build/bin/skins" "$dpkg_root/usr/lib/z310/skins" >"$work/skins.diff" ||
  fail "the installed skin set differs from the build's: $(head -20 "$work/skins.diff")"
unreadable=$(find "$dpkg_root/usr/lib/z310/skins" ! -perm -a+r)
[[ -z $unreadable ]] || fail "users cannot read the drawn skin set: $unreadable"
if compgen -G "$dpkg_root/usr/lib/z310/.skins-*" >/dev/null; then
  fail "the postinst left its drawing folder behind"
fi
echo "drawn skin set: $(du -sk "$dpkg_root/usr/lib/z310/skins" | cut -f1) KiB"
check_installed_run "$dpkg_root" "$work/home-deb" "$work/xdg-deb"

# Everything in the root but dpkg's database, one path a line.
left_in_root() {
  (cd "$dpkg_root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib \
    ! -path ./var/lib/dpkg ! -path './var/lib/dpkg/*' | sort)
}

# With one, the rule is reloaded and applied to the plugged-in keyboard. Installing again
# draws the set afresh: a skin file of someone's own stays, one an earlier draw made and
# this one does not goes: an old file, and a bitmap twin as earlier versions drew them, which
# would be read before the PNG twin drawn now.
skins=$dpkg_root/usr/lib/z310/skins
mkdir "$skins/Mine"
echo "[SCREEN]" >"$skins/Mine/skin_mine.ini"
echo old >"$skins/skin_old.bmp"
echo ./skin_old.bmp >>"$dpkg_root/usr/lib/z310/.skins.list"
[[ -f $skins/skin_main_normal@2x.png ]] || fail "the postinst drew no PNG twins"
cp "$skins/skin_main_normal.bmp" "$skins/skin_main_normal@2x.bmp"
echo ./skin_main_normal@2x.bmp >>"$dpkg_root/usr/lib/z310/.skins.list"
touch "$work/udev-up"
run_dpkg --install "$deb"
if ! grep -qx 'control --reload-rules' "$work/udevadm.log" ||
  ! grep -q '^trigger --subsystem-match=hidraw' "$work/udevadm.log"; then
  fail "the postinst did not reload the udev rules: $(udev_calls)"
fi
[[ -f $skins/Mine/skin_mine.ini ]] || fail "installing again removed a skin file of the user's"
[[ ! -e $skins/skin_old.bmp ]] || fail "installing again left a file only the earlier draw made"
[[ ! -e $skins/skin_main_normal@2x.bmp ]] || fail "installing again left an earlier bitmap twin"
diff -r -x Mine "$build/bin/skins" "$skins" >/dev/null ||
  fail "the skin set drawn again differs from the build's"

# Purged, the package takes what it drew and leaves the user's file where it was.
rm -f "$work/udev-up"
run_dpkg --purge z310
[[ $(udev_calls) == "control --ping" ]] ||
  fail "the postrm went on without a udev daemon: $(udev_calls)"
mine=$(printf '%s\n' ./usr ./usr/lib ./usr/lib/z310 ./usr/lib/z310/skins \
  ./usr/lib/z310/skins/Mine ./usr/lib/z310/skins/Mine/skin_mine.ini)
[[ $(left_in_root) == "$mine" ]] ||
  fail "the purge did not leave exactly the user's skin file: $(left_in_root)"

# Without it, installed and purged again, nothing is left and nothing said.
rm -rf "${dpkg_root:?}/usr"
run_dpkg --install "$deb"
run_dpkg --purge z310
if grep -qiE 'not empty|warn|fail' "$work/dpkg.log"; then
  fail "purging said: $(cat "$work/dpkg.log")"
fi
[[ -z $(left_in_root) ]] || fail "the purge left behind: $(left_in_root)"

echo "PASS"
