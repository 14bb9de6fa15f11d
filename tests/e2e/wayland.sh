#!/usr/bin/env bash
# The real program in a Wayland session, as a Wayland desktop runs it: an X11 client of XWayland
# under weston with its desktop shell. Weston runs with its X11 backend, as one window on a
# private Xvfb: that is what gives it a real pointer to drive from outside (its headless backend
# has none, and input sent to XWayland itself has crashed it). So every click below goes through
# the compositor, and the close request comes from the decoration weston draws.
# Usage: wayland.sh PROGRAM X11PROBE OUTPUT_DIR
# Exit code 0: passed, 77: skipped (weston, Xwayland or Xvfb is not installed, or weston cannot
# bring up its backend at all), anything else: failed.
set -uo pipefail

# The display scale N: the window's client area is 400N x 256N. The program reads it from its
# environment; this case never sets it.
readonly SCALE=${PORUMINA_SCALE:-1}
[[ $SCALE =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: PORUMINA_SCALE='$SCALE' is not a whole number"; exit 1; }

PROGRAM=$(realpath "$1")
PROBE=$(realpath "$2")
readonly PROGRAM PROBE OUTPUT=$3
readonly CLIENT_W=$((400 * SCALE)) CLIENT_H=$((256 * SCALE))
# Weston's output leaves room around the window wherever its shell puts it; the Xvfb leaves room
# around weston's window, for the pointer to leave it (see point_at).
readonly OUTPUT_W=$((CLIENT_W + 400)) OUTPUT_H=$((CLIENT_H + 300))
readonly SCREEN_W=$((OUTPUT_W + 64)) SCREEN_H=$((OUTPUT_H + 64))
readonly CLICKS=40

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
require skip weston Xwayland Xvfb
require fail xdotool import convert

readonly RUNTIME=$WORK/runtime SOCKET=porumina-e2e
OUTPUT_X=0
OUTPUT_Y=0
XWAYLAND_DISPLAY=""

# Starts weston on the Xvfb with XWayland, in a runtime folder of its own, and waits until both
# its Wayland socket and XWayland's display are there; sets XWAYLAND_DISPLAY.
# The same command line serves weston 10 (Debian 12) and 14 (Debian 13): both take the module
# file names for --backend and --shell (14 also takes "x11" and "desktop"), and --use-pixman is
# still the X11 backend's own option in 14 (--renderer=pixman is not known to 10).
start_weston() {
  mkdir -m 700 "$RUNTIME"
  # No panel (its launcher would sit under the pointer), no idle fade or lock in the middle of
  # the case, and a plain background that cannot pass for the scene.
  cat >"$WORK/weston.ini" <<EOF
[core]
idle-time=0

[shell]
panel-position=none
locking=false
background-image=
background-color=0xff305070

[xwayland]
path=$(command -v Xwayland)
EOF
  echo "$(weston --version), $(Xwayland -version 2>&1 | grep -m 1 -i 'version')"
  # There before weston opens it, for the wait below to read from the start.
  : >"$WORK/weston.log"
  XDG_RUNTIME_DIR=$RUNTIME weston --backend=x11-backend.so --shell=desktop-shell.so --xwayland \
    --socket="$SOCKET" --width="$OUTPUT_W" --height="$OUTPUT_H" --use-pixman --idle-time=0 \
    --config="$WORK/weston.ini" >"$WORK/weston.log" 2>&1 &
  local pid=$!
  SERVER_PIDS+=("$pid")
  FAILURE_LOGS+=("$WORK/weston.log")
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9][0-9]*\).*/\1/p' \
      "$WORK/weston.log" | head -n 1)
    [[ -S $RUNTIME/$SOCKET && -n $XWAYLAND_DISPLAY ]] && return
    if ! kill -0 "$pid" 2>/dev/null; then
      # Only a backend that cannot come up here is a reason to skip; a command line that weston
      # refuses (which it reports as a backend failure too), or a crash, is a failure.
      grep -qiE 'unknown backend|unknown renderer|unhandled option' "$WORK/weston.log" &&
        fail "weston refused its command line"
      if grep -qiE 'failed to create compositor backend|failed to load module' "$WORK/weston.log"; then
        echo "SKIP: weston cannot bring up its X11 backend here:"
        tail -n 20 "$WORK/weston.log"
        exit 77
      fi
      fail "weston ended while starting"
    fi
    sleep 0.1
  done
  fail "weston did not offer its Wayland socket and an XWayland display within 60 s"
}

# Finds weston's output window on the Xvfb; sets OUTPUT_X and OUTPUT_Y. XWayland's root is the
# compositor's space, so a point there is this far from the same point on the Xvfb.
find_output_window() {
  local geometry
  read -r _ geometry < <(windows_titled '^Weston Compositor' | head -n 1)
  [[ -n $geometry ]] || { "$PROBE" list; fail "no weston window on the Xvfb"; }
  [[ $geometry == "${OUTPUT_W}x${OUTPUT_H}+"* ]] ||
    fail "weston's window is $geometry, expected ${OUTPUT_W}x${OUTPUT_H}"
  IFS='+' read -r _ OUTPUT_X OUTPUT_Y <<<"$geometry"
}

# Runs "$@" against XWayland, where the program's window is: lib.sh's window helpers find it
# there, framed by weston's window manager, with LEFT and TOP in the compositor's space.
on_xwayland() { DISPLAY=$XWAYLAND_DISPLAY "$@"; }

# Puts weston's pointer at ($1, $2) in the compositor's space. Weston's X11 backend turns the
# motions it is sent into relative moves of a pointer of its own, which therefore goes its own
# way until the real pointer enters weston's window: that places it exactly. So leave the
# window, and come back in at the spot.
point_at() {
  xdotool mousemove --sync $((SCREEN_W - 1)) $((SCREEN_H - 1)) \
    mousemove --sync $((OUTPUT_X + $1)) $((OUTPUT_Y + $2))
}

# The player sees weston's own picture of the window, so it is read from the Xvfb, not the probe.
# Prints the count of black, white and other pixels that picture $1 shows in the rectangle
# X Y W H of the client area, given in unscaled scene pixels.
region_pixels() {
  local x=$(($2 * SCALE)) y=$(($3 * SCALE)) w=$(($4 * SCALE)) h=$(($5 * SCALE))
  convert "$1" -crop "${w}x${h}+$((OUTPUT_X + LEFT + x))+$((OUTPUT_Y + TOP + y))" +repage \
    -alpha off -depth 8 -format %c histogram:info:- |
    awk '{ all += $1 } / #000000 / { black += $1 } / #FFFFFF / { white += $1 }
         END { print black + 0, white + 0, all - black - white }'
}

# Saves a picture of the whole Xvfb, weston's output on it, as file $1.
shoot_xvfb() { import -window root "$1" || fail "cannot take a screenshot of the Xvfb"; }

# The pointer away from the scene, where weston's cursor cannot be counted as tendrils: in the
# corner of the output farthest from the window.
park_pointer() {
  local x=8 y=8
  ((LEFT + CLIENT_W / 2 < OUTPUT_W / 2)) && x=$((OUTPUT_W - 8))
  ((TOP + CLIENT_H / 2 < OUTPUT_H / 2)) && y=$((OUTPUT_H - 8))
  point_at "$x" "$y"
}

case_wayland() {
  start_xvfb
  start_weston
  find_output_window
  echo "weston's output ${OUTPUT_W}x${OUTPUT_H} at +$OUTPUT_X+$OUTPUT_Y, XWayland on $XWAYLAND_DISPLAY"

  # As a Wayland session starts it: both displays named, the X one being XWayland's.
  start_program "$(dirname "$PROGRAM")" DISPLAY="$XWAYLAND_DISPLAY" WAYLAND_DISPLAY="$SOCKET" \
    XDG_RUNTIME_DIR="$RUNTIME"
  on_xwayland wait_window 60 "a window captioned $TITLE on XWayland" any
  echo "the window on XWayland: $SIZE"
  [[ $SIZE == "${CLIENT_W}x${CLIENT_H}" ]] || fail "the window is $SIZE, expected ${CLIENT_W}x${CLIENT_H}"

  # What weston shows where it put the window is the scene: white, with the sprite in the lower
  # right and nothing in colour left of it. Its window manager frames the window at the output's
  # corner and moves it into place afterwards, so look again until picture and place agree.
  local shot=$OUTPUT/wayland-shown.png black white other sprite_other left_other shown=""
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    on_xwayland wait_window 60 "the window on XWayland" any
    park_pointer
    sleep 0.3
    shoot_xvfb "$shot"
    read -r black white other < <(region_pixels "$shot" 0 0 400 256)
    read -r _ _ sprite_other < <(region_pixels "$shot" 300 56 100 200)
    read -r _ _ left_other < <(region_pixels "$shot" 0 0 300 256)
    if ((white > CLIENT_W * CLIENT_H / 2 && sprite_other > 2000 * SCALE * SCALE &&
      left_other == 0)) && [[ $(on_xwayland our_windows | head -n 1) == "$WINDOW $GEOMETRY" ]]; then
      shown=yes
      break
    fi
    program_running || fail "the program ended before its scene was shown"
  done
  [[ -n $shown ]] || fail "within 60 s the screen did not show the scene at +$LEFT+$TOP (black=$black" \
    "white=$white other=$other; $sprite_other coloured in the sprite's place, $left_other left of it)"
  echo "the client area at +$LEFT+$TOP in weston's output"
  local before=$black

  # Clicks by the real pointer, through weston, into the scene left of the sprite.
  point_at $((LEFT + 100 * SCALE)) $((TOP + 128 * SCALE))
  xdotool click --repeat $CLICKS --delay 20 1
  park_pointer
  # Weston shows the program's frames when it gets to them: look until they show the thicker
  # tendrils, for as long as the darkness the clicks raised lasts.
  shot=$OUTPUT/wayland-clicked.png
  local after=0
  deadline=$((SECONDS + 20))
  while ((after <= 3 * before && SECONDS < deadline)); do
    sleep 0.3
    shoot_xvfb "$shot"
    read -r after _ _ < <(region_pixels "$shot" 0 0 400 256)
  done
  echo "black pixels on screen before clicking: $before, after $CLICKS clicks: $after"
  ((after > 3 * before)) || fail "$CLICKS clicks did not thicken the tendrils ($before -> $after)"

  # The close button of the frame weston draws for X11 windows: its theme puts a 27-pixel title
  # bar over the client area inside a 6-pixel border, and the close button, 16 pixels high, is
  # the rightmost, against the border and at the top of the bar.
  point_at $((LEFT + CLIENT_W - 13)) $((TOP - 13))
  # Weston draws its cursor with its next frame; the picture shows where the click goes.
  sleep 0.3
  shoot_xvfb "$OUTPUT/wayland-close.png"
  program_running || fail "the program ended before its window was closed"
  xdotool click 1
  wait_exit
  ((EXIT_CODE == 0)) || fail "exit code $EXIT_CODE after closing the window from weston's frame"
}

case_wayland
echo "PASS: wayland"
