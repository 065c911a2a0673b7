#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Draws the README's pictures into docs/screenshots/: starts the built z310-config with the
# virtual keyboard, in English, under an Xvfb of its own, clicks its way through the windows
# with xdotool and cuts each window out of the screen.
#   scripts/screenshots.sh [BUILD_FOLDER]    (default build/, built with scripts/build.sh)
# Z310_SCREENSHOT_DISPLAY names the display number to use (default: the first free from 90).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/screenshots

[[ -x $build/bin/z310-config ]] ||
  { echo "no $build/bin/z310-config: build first (scripts/build.sh)" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

number=${Z310_SCREENSHOT_DISPLAY:-}
if [[ -z $number ]]; then
  for n in $(seq 90 126); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then number=$n; break; fi
  done
fi
[[ -n $number ]] || { echo "no free X display number" >&2; exit 1; }
export DISPLAY=:${number#:}

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the program folder, so that its settings folder is a fresh one of its own.
program=$work/program
cp -r "$build/bin" "$program"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do
  [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break
  sleep 0.1
done
[[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] || { cat "$work/xvfb.log" >&2; exit 1; }

# A skin element's rectangle in its window, "X Y W H": FILE (below skins/) and element NAME;
# a skin line reads "N=NAME[,ONCE], X,Y,W,H[,...]".
rect() {
  awk -F, -v name="$2" '
    $1 ~ "^[0-9]+=" && substr($1, index($1, "=") + 1) == name {
      n = 0
      for (i = 2; i <= NF && n < 4; i++) if ($i ~ /^ *[0-9]+ *$/) r[n++] = $i + 0
      print r[0], r[1], r[2], r[3]
      found = 1
      exit
    }
    END { if (!found) exit 1 }' "$program/skins/$1" ||
    { echo "no element $2 in $1" >&2; exit 1; }
}
centre() {
  local x y w h
  read -r x y w h < <(rect "$1" "$2")
  echo $((x + w / 2)) $((y + h / 2))
}

# The visible window whose title matches PATTERN, waited for.
window() {
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window \"$1\" appeared" >&2
  exit 1
}

visible_count() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }

# WINDOW's place on the screen as import's crop geometry.
geometry() {
  local key value x y w h
  while IFS='=' read -r key value; do
    case $key in X) x=$value ;; Y) y=$value ;; WIDTH) w=$value ;; HEIGHT) h=$value ;; esac
  done < <(xdotool getwindowgeometry --shell "$1")
  echo "${w}x${h}+${x}+${y}"
}

shot_hash() { import -window root -crop "$1" +repage rgb:- | md5sum | cut -d' ' -f1; }

# Clicks X Y in WINDOW, moves the pointer off every window (no hover highlight in the
# picture) and waits until what WINDOW shows has changed and holds still.
click() {
  local window=$1 x=$2 y=$3 place before last="" now
  place=$(geometry "$window")
  before=$(shot_hash "$place")
  xdotool mousemove --window "$window" "$x" "$y" click 1
  xdotool mousemove 1279 1023
  for _ in $(seq 1 40); do
    sleep 0.25
    now=$(shot_hash "$place")
    [[ $now != "$before" && $now == "$last" ]] && return
    last=$now
  done
}

# Clicks the centre of the skin element NAME of FILE in WINDOW, as click does.
press() {
  local x y
  read -r x y < <(centre "$2" "$3")
  click "$1" "$x" "$y"
}

# WINDOW into docs/screenshots/NAME.png, without the time stamps PNG files could carry.
capture() {
  xdotool mousemove 1279 1023
  sleep 0.3
  import -window root -crop "$(geometry "$1")" +repage -strip \
    -define png:exclude-chunks=date,time "$out/$2.png"
  echo "$out/$2.png"
}

# Starts z310-config with the virtual keyboard, its settings fresh, the language English;
# further arguments are environment settings. Waits until the main window holds still.
start() {
  rm -rf "$program/config"
  mkdir "$program/config"
  printf '[Setting]\nLanguage=0\n' >"$program/config/config_main.ini"
  env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" "$@" \
    "$program/z310-config" Simulate >>"$work/app.log" 2>&1 &
  app=$!
  main=$(window 'MECHANICAL GAMING KEYBOARD')
  local place last="" now
  place=$(geometry "$main")
  for _ in $(seq 1 40); do
    sleep 0.25
    now=$(shot_hash "$place")
    [[ $now == "$last" ]] && return
    last=$now
  done
}

stop() {
  env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" "$program/z310-config" Destroy || true
  wait "$app" 2>/dev/null || true
  app=""
}

mkdir -p "$out"
start
read -r px py _ < <(rect skin_main.ini "Page Pos")
pages=(Page1 performance Page2 backlight Page3 assignment)
for ((i = 0; i < ${#pages[@]}; i += 2)); do
  press "$main" skin_main.ini "${pages[i]}"
  capture "$main" "${pages[i + 1]}"
done

# The macro manager, the first entry of a programmable key's menu on the assignment page,
# with a short macro recorded.
read -r x y < <(centre Z310/skin_assignment.ini "Macro Button1")
shown=$(visible_count)
xdotool mousemove --window "$main" $((px + x)) $((py + y)) click 1
for _ in $(seq 1 100); do
  (($(visible_count) > shown)) && break
  sleep 0.1
done
xdotool key Down Return
manager=$(window '^Macro manager$')
press "$manager" skin_macro_manager.ini BUTTON_New
press "$manager" skin_macro_manager.ini BUTTON_Start_Record
for key in g g space g; do
  xdotool keydown "$key"
  sleep 0.12
  xdotool keyup "$key"
  sleep 0.15
done
press "$manager" skin_macro_manager.ini BUTTON_Start_Record
capture "$manager" macro-manager
press "$manager" skin_macro_manager.ini Cancel

press "$main" skin_main.ini "Profile Management"
profiles=$(window '^GAME PROFILE MANAGEMENT$')
capture "$profiles" profile-manager
press "$profiles" skin_profile_manager.ini Cancel
stop

# An older firmware in the keyboard, so that the update window offers the carried one, its
# entry ticked (the box at the entry's left end).
start Z310_SIM_VERSION=5
press "$main" skin_main.ini "Update Tool"
update=$(window '^UPDATE$')
read -r x y w h < <(rect skin_update_hint.ini DeviceSel1)
click "$update" $((x + 12)) $((y + h / 2))
capture "$update" update
stop
