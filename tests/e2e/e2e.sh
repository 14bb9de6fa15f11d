#!/usr/bin/env bash
# Drives the real program in a real window on a private Xvfb, as a user would.
# Usage: e2e.sh CASE PROGRAM X11PROBE OUTPUT_DIR [DESKTOP_ENTRY]
#   CASE: window | nodisplay | missingsprite | theend | openbox | closeatonce
#   DESKTOP_ENTRY: the installed desktop entry (the openbox case checks its StartupWMClass)
# Exit code 0: passed, 77: skipped (no Xvfb), anything else: failed.
set -uo pipefail

readonly CASE=$1
PROGRAM=$(realpath "$2")
PROBE=$(realpath "$3")
readonly PROGRAM PROBE OUTPUT=$4 DESKTOP_ENTRY=${5:-}
readonly SCREEN_W=1024 SCREEN_H=768 CLIENT_W=400 CLIENT_H=256

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
require skip Xvfb
require fail xdotool xprop import convert

readonly MAIN_SIZE=${CLIENT_W}x${CLIENT_H}

# Keys go to the window under the pointer (no window manager gives focus), so point into the
# box's corner first: not at the screen's centre, where the pointer starts and where
# `mousemove --sync` would wait for a motion that never comes.
press_enter_in_box() { xdotool mousemove --sync $((LEFT + 5)) $((TOP + 5)) key Return; }

# True once the first frames are up: the sprite in the lower right, hundreds of black pixels of
# tendrils (its own file has a few dozen black ones). Leaves the counts of the sprite's place and
# of the scene left of it in SEEN.
scene_drawn() {
  read -r black white other < <(pixels "$WINDOW" 300 56 100 200)
  read -r black_left white_left other_left < <(pixels "$WINDOW" 0 0 300 $CLIENT_H)
  SEEN="$other coloured pixels in the sprite's place, $((black + black_left)) black"
  ((other > 2000 && black + black_left > 500))
}

case_window() {
  start_xvfb
  start_program "$(dirname "$PROGRAM")"
  wait_window 60 "the main window" sized "$MAIN_SIZE"
  local centred="${CLIENT_W}x${CLIENT_H}+$(((SCREEN_W - CLIENT_W) / 2))+$(((SCREEN_H - CLIENT_H) / 2))"
  [[ $GEOMETRY == "$centred" ]] || fail "window at $GEOMETRY, expected centred: $centred"

  local props
  props=$(xprop -id "$WINDOW")
  if ! grep -qF "program specified minimum size: $CLIENT_W by $CLIENT_H" <<<"$props" ||
    ! grep -qF "program specified maximum size: $CLIENT_W by $CLIENT_H" <<<"$props"; then
    fail "size hints do not pin the window to ${CLIENT_W}x${CLIENT_H}:"$'\n'"$props"
  fi
  # Motif hints: flags, functions, ...; with MWM_FUNC_ALL (1) the other bits are the ones removed.
  local motif flags functions
  motif=$(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = //p' <<<"$props")
  IFS=', ' read -r flags functions _ <<<"$motif"
  if [[ -z $motif ]] || ! ((flags & 1)); then
    fail "no _MOTIF_WM_HINTS functions: '$motif'"
  fi
  local resizeAndMaximise=$((0x2 | 0x10))
  if ((functions & 1)); then
    (((functions & resizeAndMaximise) == resizeAndMaximise)) || fail "resize/maximise allowed: $motif"
  else
    ((functions & resizeAndMaximise)) && fail "resize/maximise allowed: $motif"
  fi

  # The sprite is the only thing in colour and lies in the lower right; the rest is white scene
  # and black tendrils. Its own file has a few dozen black pixels, so hundreds are tendrils.
  SEEN=nothing
  wait_until 60 "the sprite (over 2,000 coloured pixels) and its tendrils (over 500 black ones) drawn" scene_drawn
  echo "the first frames: $SEEN"
  ((other_left == 0)) || fail "$other_left coloured pixels left of the sprite"
  ((white_left > 50000)) || fail "the scene is not white ($white_left white pixels on the left)"
  screenshot "$WINDOW" window

  local before after
  before=$(most_black "$WINDOW" 0 0 $CLIENT_W $CLIENT_H)
  xdotool mousemove --sync $((LEFT + 100)) $((TOP + 128)) click --repeat 60 --delay 10 1
  after=$(black_after_clicks "$WINDOW" 0 0 $CLIENT_W $CLIENT_H "$before")
  screenshot "$WINDOW" clicked
  echo "black pixels before clicking: $before, after: $after"
  ((after > 3 * before)) || fail "60 clicks did not thicken the tendrils ($before -> $after)"

  xdotool key Escape key alt key F10 key alt+F4
  sleep 1
  program_running || fail "a key closed the program"
  wait_window 60 "the main window" sized "$MAIN_SIZE"
  close_program "$WINDOW"
}

# A player who closes the window the instant it appears, on a machine whose cores are all busy:
# every close must end the program with status 0. CLOSE_RUNS starts (default 100) under
# CLOSE_LOADS busy loops (default 4), which end with the case, or after 20 minutes at most.
case_closeatonce() {
  local runs=${CLOSE_RUNS:-100} loads=${CLOSE_LOADS:-4} run
  start_xvfb
  for _ in $(seq "$loads"); do
    timeout 1200 bash -c 'while :; do :; done' &
    SERVER_PIDS+=("$!")
  done
  for run in $(seq "$runs"); do
    start_closing_client "$run"
    start_program "$(dirname "$PROGRAM")"
    wait_exit
    ((EXIT_CODE == 0)) || fail "run $run: exit code $EXIT_CODE after the close request"
    wait "$PROBE_PID" || fail "run $run: the close request was not sent: $(cat "$PROBE_OUT")"
  done
  echo "$runs closes, each sent the moment the window was mapped, under $loads busy loops:" \
    "every run ended with status 0"
}

# Starts the probe that closes the main window the moment it is mapped, and waits until it
# watches the screen. Each run's probe writes a file of its own, made before the probe starts:
# a file shared between runs still held the previous run's "ready" for a moment after the next
# probe was started, and the shell that truncates it for the new probe runs when the scheduler
# lets it, so a busy machine read either a stale "ready" (the program then started before its
# closer watched) or, a moment later, nothing.
start_closing_client() {
  PROBE_OUT=$WORK/probe-$1
  : >"$PROBE_OUT"
  "$PROBE" close-on-map "$TITLE" 120 >>"$PROBE_OUT" 2>&1 &
  PROBE_PID=$!
  wait_until 60 "run $1: the closing client saying it is ready" closing_client_ready
}
closing_client_ready() {
  grep -qx ready "$PROBE_OUT" && return 0
  kill -0 "$PROBE_PID" 2>/dev/null ||
    fail "the closing client ended before it was ready: $(cat "$PROBE_OUT")"
  return 1
}

case_nodisplay() {
  # A display number nobody serves: no socket, no lock file.
  local number=900
  while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do
    number=$((number + 1))
  done
  local display
  for display in ":$number" ""; do
    (cd "$WORK" && DISPLAY=$display LC_ALL=C.UTF-8 LANGUAGE='' exec "$PROGRAM") >"$WORK/stdout" \
      2>"$WORK/stderr" &
    PROGRAM_PID=$!
    wait_exit
    ((EXIT_CODE == 1)) || fail "DISPLAY='$display': exit code $EXIT_CODE, expected 1"
    grep -q "cannot connect to the display" "$WORK/stderr" ||
      fail "DISPLAY='$display': stderr does not name the display"
    echo "DISPLAY='$display': $(cat "$WORK/stderr")"
  done
}

# missing_sprite SHOT ENV...: starts the program without its sprite in the given locale.
missing_sprite() {
  start_xvfb
  mkdir "$WORK/empty"
  start_program "$WORK/empty" "${@:2}"
  wait_window 60 "the error box" not_sized "$MAIN_SIZE"
  screenshot "$WINDOW" "$1"
  # No main window to belong to, but still a dialog, not a second main window.
  xprop -id "$WINDOW" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_DIALOG" ||
    fail "the error box is not marked as a dialog"
  # The main window must not have been shown before the box, nor be behind it.
  window_shown sized "$MAIN_SIZE" && fail "the main window is shown along with the error box"
  press_enter_in_box
  # Watch until the end: the main window must never come up.
  local deadline=$((SECONDS + 60))
  while program_running && ((SECONDS < deadline)); do
    window_shown sized "$MAIN_SIZE" && fail "the main window appeared"
    sleep 0.1
  done
  wait_exit
  ((EXIT_CODE == 1)) || fail "exit code $EXIT_CODE after the error box, expected 1"
}

# The box in English and in Japanese: both shots must be legible (fonts for either script).
case_missingsprite() {
  missing_sprite error LC_ALL=C.UTF-8 LANGUAGE=
}

case_missingsprite_ja() {
  [[ -n ${PORUMINA_TEST_LOCALES:-} ]] || fail "PORUMINA_TEST_LOCALES is not set"
  missing_sprite error-ja LOCPATH="$PORUMINA_TEST_LOCALES" LC_ALL= LANG=ja_JP.UTF-8 LANGUAGE=
}

case_theend() {
  start_xvfb
  mkdir -p "$WORK/run/dat"
  # All hair: every pixel but the corner (the colour the sprite treats as its background) is red.
  convert -size 100x200 xc:'#ff0000' -fill '#00ff00' -draw 'point 0,0' -type truecolor \
    BMP3:"$WORK/run/dat/fiwa.bmp" || fail "cannot make the test sprite"
  start_program "$WORK/run"
  wait_window 60 "the main window" sized "$MAIN_SIZE"
  local main=$WINDOW main_top=$TOP
  # Click near the window's corner, away from where the box comes up over the window's middle.
  xdotool mousemove --sync $((LEFT + 5)) $((TOP + 5))
  local deadline=$((SECONDS + 180)) found=""
  while ((SECONDS < deadline)); do
    xdotool click --repeat 20 --delay 10 1
    if window_shown other_than "$main"; then
      found=yes
      break
    fi
    program_running || fail "the program ended before the end box"
  done
  [[ -n $found ]] || fail "180 s of clicking never covered the scene"
  wait_window 60 "the end box" not_sized "$MAIN_SIZE"
  screenshot "$WINDOW" end
  xprop -id "$WINDOW" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_DIALOG" ||
    fail "the end box is not marked as a dialog"
  local owner
  owner=$(xprop -id "$WINDOW" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  ((owner == main)) || fail "the end box belongs to window '$owner', not to the main window $main"
  screenshot "$main" scene
  # The box sits over the scene's middle; the band above it must be all black.
  local band=$((TOP - main_top)) black white other
  ((band > 0)) || fail "the end box $GEOMETRY hides the top of the scene"
  read -r black white other < <(pixels "$main" 0 0 $CLIENT_W $band)
  ((white + other == 0)) || fail "the end box came up with $((white + other)) pixels not black"
  local box=$WINDOW
  press_enter_in_box
  # One box, then the end: clicks that were already on their way must not bring up another.
  deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    program_running || break
    if window_shown other_than "$main" "$box"; then
      fail "after Enter on the end box another end box came up instead of the program ending"
    fi
    sleep 0.1
  done
  wait_exit
  ((EXIT_CODE == 0)) || fail "exit code $EXIT_CODE after the end box, expected 0"
}

# A filter for wait_window: the main window once the window manager has set its frame's extents,
# which may come after the window shows; then its place is final.
framed_main() {
  sized "$MAIN_SIZE" | while read -r id geometry; do
    xprop -id "$id" _NET_FRAME_EXTENTS | grep -q " = " && echo "$id $geometry"
  done
}

# Under a real window manager: the frame, not the client area, is centred; the window names the
# class its desktop entry expects and a caption legacy window managers can read; and restoring it
# from minimised never shows black, even before the program paints.
case_openbox() {
  command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (tools/deps.sh installs it)"; exit 77; }
  [[ -f $DESKTOP_ENTRY ]] || fail "no desktop entry given"
  start_xvfb
  # Openbox's own minimise animation clips the window for a moment, and a clipped window reads
  # back black wherever it is hidden; without it, the first picture is what the X server shows.
  local config=/etc/xdg/openbox/rc.xml
  [[ -f $config ]] || fail "no openbox configuration at $config"
  sed 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' "$config" \
    >"$WORK/openbox.xml"
  openbox --sm-disable --config-file "$WORK/openbox.xml" >"$WORK/openbox.log" 2>&1 &
  local openbox_pid=$!
  SERVER_PIDS+=("$openbox_pid")
  FAILURE_LOGS+=("$WORK/openbox.log")
  openbox_ready() {
    kill -0 "$openbox_pid" 2>/dev/null || fail "openbox did not start"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
  }
  wait_until 60 "openbox taking the screen" openbox_ready

  # A sprite without red and without black: no tendrils grow, so any black is a flash.
  mkdir -p "$WORK/run/dat"
  convert -size 100x200 xc:'#00c000' -fill '#ff00ff' -draw 'point 0,0' -type truecolor \
    BMP3:"$WORK/run/dat/fiwa.bmp" || fail "cannot make the test sprite"
  start_program "$WORK/run"
  wait_window 60 "a $MAIN_SIZE window framed by openbox" framed_main

  local left right top bottom
  IFS=', ' read -r left right top bottom < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.* = //')
  local outer_w=$((CLIENT_W + left + right)) outer_h=$((CLIENT_H + top + bottom))
  local frame_x=$((LEFT - left)) frame_y=$((TOP - top))
  local want_x=$(((SCREEN_W - outer_w) / 2)) want_y=$(((SCREEN_H - outer_h) / 2))
  echo "frame ${outer_w}x${outer_h}+${frame_x}+${frame_y}, centred would be +${want_x}+${want_y}"
  ((frame_x - want_x <= 1 && want_x - frame_x <= 1 && frame_y - want_y <= 1 && want_y - frame_y <= 1)) ||
    fail "the frame is not centred: ${outer_w}x${outer_h}+${frame_x}+${frame_y}, expected +${want_x}+${want_y}"

  local class wanted_class
  class=$(xprop -id "$WINDOW" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
  wanted_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
  echo "WM_CLASS class '$class', desktop entry StartupWMClass '$wanted_class'"
  [[ -n $class && $class == "$wanted_class" ]] ||
    fail "WM_CLASS class '$class' does not match StartupWMClass '$wanted_class'"
  local legacy
  legacy=$(LC_ALL=C.UTF-8 xprop -id "$WINDOW" WM_NAME)
  echo "$legacy"
  [[ $legacy == *"= \"$TITLE\""* && $legacy != *"(STRING)"* ]] ||
    fail "the legacy WM_NAME does not read $TITLE: $legacy"
  import -window root -crop "$((outer_w + 20))x$((outer_h + 20))+$((frame_x - 10))+$((frame_y - 10))" \
    "$OUTPUT/openbox-window.png" || fail "cannot take a screenshot"

  xdotool windowminimize "$WINDOW"
  minimised() { xwininfo -id "$WINDOW" | grep -q "IsUnMapped"; }
  wait_until 60 "openbox minimising the window" minimised
  local black white other
  read -r black white other < <("$PROBE" restore "$WINDOW" | sed 's/[a-z]*=//g') ||
    fail "cannot restore the window"
  echo "first picture after restoring: black=$black white=$white other=$other"
  screenshot "$WINDOW" openbox-restored
  ((black + white + other == CLIENT_W * CLIENT_H)) || fail "the first picture was not read whole"
  ((black == 0)) || fail "$black black pixels in the first picture after restoring"
  close_program "$WINDOW"
}

"case_$CASE"
echo "PASS: $CASE"
