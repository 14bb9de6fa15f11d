#!/usr/bin/env bash
# The program on a dense screen: a private 2048 x 1536 Xvfb with PORUMINA_SCALE=2 and no window
# manager. The window must be twice the scene's size, centred, showing each scene pixel as a
# uniform 2 x 2 block of the colour the scene has at scale 1; clicks must still grow the tendrils;
# and when the window is given another size (as a tiling manager or a kiosk shell would), the
# scene must sit whole and centred on white, and a press on that white must still count. Both
# complaints about unusable settings come in one format. The error box grows with the scale, and
# the end box with the scale its window shows.
# Usage: hidpi.sh PROGRAM X11PROBE OUTPUT_DIR
# Exit code 0: passed, 77: skipped (no Xvfb), anything else: failed.
set -uo pipefail

PROGRAM=$(realpath "$1")
PROBE=$(realpath "$2")
readonly PROGRAM PROBE OUTPUT=$3
readonly SCREEN_W=2048 SCREEN_H=1536 SCALE=2 SCENE_W=400 SCENE_H=256
readonly CLIENT_W=$((SCENE_W * SCALE)) CLIENT_H=$((SCENE_H * SCALE))
# What a tiling manager might hand out: room for scale 2 with a border all round.
readonly LARGER_W=1000 LARGER_H=600

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
require skip Xvfb
require fail xdotool xprop import convert compare

# Fails unless box size $2 is $3 times box size $1, give or take $5 pixels each way, as $4 names
# the box.
scaled_box() {
  local w1 h1 w2 h2
  IFS=x read -r w1 h1 <<<"$1"
  IFS=x read -r w2 h2 <<<"$2"
  echo "$4: $1 at scale 1, $2 at scale $3"
  ((w2 >= w1 * $3 - $5 && w2 <= w1 * $3 + $5 && h2 >= h1 * $3 - $5 && h2 <= h1 * $3 + $5)) ||
    fail "the $4 is $2 at scale $3, not $3 times $1"
}

# Fails unless picture $1, the scene's size, equals the scale-1 screenshot wherever neither has
# black (the tendrils are random walks, so black may differ; nothing else may).
same_as_scale1() {
  local compared mismatched coloured
  read -r compared mismatched coloured < <(
    paste -d' ' <(convert "$1" -depth 8 txt:- | awk 'NR > 1 { print $3 }') \
      <(convert "$OUTPUT/scale1.png" -depth 8 txt:- | awk 'NR > 1 { print $3 }') |
      awk '{ n++ }
           $1 != "#000000" && $2 != "#000000" && $1 != $2 { bad++ }
           $2 != "#000000" && $2 != "#FFFFFF" { other++ }
           END { print n, bad + 0, other + 0 }')
  echo "$(basename "$1") vs scale 1: $compared pixels, $mismatched differ outside tendrils, $coloured coloured"
  ((compared == SCENE_W * SCENE_H)) || fail "compared $compared pixels, not the whole scene"
  ((coloured > 2000)) || fail "no sprite in the scale-1 frame ($coloured coloured pixels)"
  ((mismatched == 0)) || fail "$mismatched pixels of $(basename "$1") differ from the scale-1 scene"
}

start_xvfb

# The scene at scale 1, to hold the enlarged one against.
start_program "$(dirname "$PROGRAM")" PORUMINA_SCALE=1
wait_window 60 "the ${SCENE_W}x${SCENE_H} window" sized "${SCENE_W}x${SCENE_H}"
wait_painted "$WINDOW" "$SCENE_W" "$SCENE_H"
screenshot "$WINDOW" scale1
close_program "$WINDOW"

# Scale 2: the window's size, place and size hints.
start_program "$(dirname "$PROGRAM")" PORUMINA_SCALE=$SCALE
wait_window 60 "the ${CLIENT_W}x${CLIENT_H} window" sized "${CLIENT_W}x${CLIENT_H}"
((LEFT == (SCREEN_W - CLIENT_W) / 2 && TOP == (SCREEN_H - CLIENT_H) / 2)) ||
  fail "the ${CLIENT_W}x${CLIENT_H} window is at +$LEFT+$TOP, not centred"
props=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
if ! grep -qF "program specified minimum size: $CLIENT_W by $CLIENT_H" <<<"$props" ||
  ! grep -qF "program specified maximum size: $CLIENT_W by $CLIENT_H" <<<"$props"; then
  fail "size hints do not pin the window to ${CLIENT_W}x${CLIENT_H}:"$'\n'"$props"
fi
[[ -s $WORK/stderr ]] && fail "a valid PORUMINA_SCALE drew a complaint"
wait_painted "$WINDOW" "$CLIENT_W" "$CLIENT_H"
screenshot "$WINDOW" scale2

# Every 2 x 2 block is uniform: picking one pixel of each block and doubling it back gives the
# very same picture.
convert "$OUTPUT/scale2.png" -sample 50% "$WORK/down.png" || fail "cannot shrink the screenshot"
convert "$WORK/down.png" -sample 200% "$WORK/up.png" || fail "cannot enlarge the shrunk screenshot"
differing=$(compare -metric AE "$OUTPUT/scale2.png" "$WORK/up.png" null: 2>&1)
echo "pixels differing from their 2 x 2 block: $differing"
[[ $differing == 0 ]] || fail "$differing pixels differ from the rest of their 2 x 2 block"

# Shrunk by 2, the picture is the scale-1 scene wherever neither frame has a tendril there (the
# tendrils are random walks, so black may differ; nothing else may).
same_as_scale1 "$WORK/down.png"

# Clicks in the scene still raise the darkness: the tendrils thicken.
before=$(most_black "$WINDOW" 0 0 $CLIENT_W $CLIENT_H)
xdotool mousemove --sync $((LEFT + 100 * SCALE)) $((TOP + 128 * SCALE)) click --repeat 60 --delay 10 1
after=$(black_after_clicks "$WINDOW" 0 0 $CLIENT_W $CLIENT_H "$before")
screenshot "$WINDOW" scale2-clicked
echo "black pixels before clicking: $before, after: $after"
((after > 3 * before)) || fail "60 clicks did not thicken the tendrils ($before -> $after)"
close_program "$WINDOW"

# Given a larger window than it asked for, the scene stays whole at scale 2, centred on white,
# and presses on the white count.
start_program "$(dirname "$PROGRAM")" PORUMINA_SCALE=$SCALE
wait_window 60 "the ${CLIENT_W}x${CLIENT_H} window" sized "${CLIENT_W}x${CLIENT_H}"
xdotool windowsize "$WINDOW" $LARGER_W $LARGER_H || fail "cannot resize the window"
wait_window 60 "the window resized to ${LARGER_W}x${LARGER_H}" sized "${LARGER_W}x${LARGER_H}"
readonly SCENE_LEFT=$(((LARGER_W - CLIENT_W) / 2)) SCENE_TOP=$(((LARGER_H - CLIENT_H) / 2))
# True once the program has drawn the larger window: the sprite in the middle and the four bands
# around it plain white. SEEN says what the last look found.
larger_drawn() {
  local band black other
  read -r _ _ other < <(pixels "$WINDOW" "$SCENE_LEFT" "$SCENE_TOP" $CLIENT_W $CLIENT_H)
  SEEN="$other coloured pixels in the middle"
  ((other > 2000)) || return 1
  for band in "0 0 $LARGER_W $SCENE_TOP" "0 $((SCENE_TOP + CLIENT_H)) $LARGER_W $SCENE_TOP" \
    "0 $SCENE_TOP $SCENE_LEFT $CLIENT_H" "$((SCENE_LEFT + CLIENT_W)) $SCENE_TOP $SCENE_LEFT $CLIENT_H"; do
    # shellcheck disable=SC2086 # a rectangle: four numbers
    read -r black _ other < <(pixels "$WINDOW" $band)
    SEEN="the border $band: $black black, $other other pixels"
    ((black + other == 0)) || return 1
  done
}
wait_until 60 "the scene centred on plain white bands" larger_drawn
screenshot "$WINDOW" larger
# The middle of the window, shrunk by 2, is the whole scene.
convert "$OUTPUT/larger.png" -crop "${CLIENT_W}x${CLIENT_H}+${SCENE_LEFT}+${SCENE_TOP}" +repage \
  -sample 50% "$WORK/larger-scene.png" || fail "cannot cut the scene out of the screenshot"
same_as_scale1 "$WORK/larger-scene.png"
before=$(most_black "$WINDOW" "$SCENE_LEFT" "$SCENE_TOP" $CLIENT_W $CLIENT_H)
xdotool mousemove --sync $((LEFT + 3)) $((TOP + 3)) click --repeat 60 --delay 10 1
after=$(black_after_clicks "$WINDOW" "$SCENE_LEFT" "$SCENE_TOP" $CLIENT_W $CLIENT_H "$before")
screenshot "$WINDOW" larger-clicked
echo "larger window, black pixels before clicking the border: $before, after: $after"
((after > 3 * before)) || fail "60 clicks on the border did not thicken the tendrils ($before -> $after)"
close_program "$WINDOW"

# A bad PORUMINA_SCALE and a bad PORUMINA_LOW_POWER: each reported once, in the one format of
# every complaint about a setting, and the program runs at scale 1.
start_program "$(dirname "$PROGRAM")" LC_ALL=C PORUMINA_SCALE=5 PORUMINA_LOW_POWER=on
wait_window 60 "the ${SCENE_W}x${SCENE_H} window" sized "${SCENE_W}x${SCENE_H}"
expected='porumina: PORUMINA_SCALE="5" is not a valid value (a whole number from 1 to 4); using scale 1
porumina: PORUMINA_LOW_POWER="on" is not a valid value (1: the low-power loop; 0 or empty: the default loop); using the default loop'
echo "PORUMINA_SCALE=5 PORUMINA_LOW_POWER=on:"
cat "$WORK/stderr"
[[ $(cat "$WORK/stderr") == "$expected" ]] || fail "the complaints on stderr are not the two expected lines"
close_program "$WINDOW"

# The error box (no sprite in the working folder) grows with the scale: its font, margins and
# button are twice their size at scale 2, so the whole box is too.
mkdir "$WORK/empty"
declare -A box_size
for scale in 1 $SCALE; do
  start_program "$WORK/empty" PORUMINA_SCALE="$scale"
  wait_window 60 "an error box at scale $scale" any
  box_size[$scale]=$SIZE
  screenshot "$WINDOW" "error-box-scale$scale"
  close_program "$WINDOW" 1
done
scaled_box "${box_size[1]}" "${box_size[$SCALE]}" $SCALE "error box" 0

# The end box takes the scale its window shows, not the one the window asked for: asked for 1,
# then given room for 2 (as a tiling manager might), the window shows the scene at 2, and its
# end box is twice the size it is in the window as asked. An all-hair sprite ends in seconds.
mkdir -p "$WORK/hair/dat"
convert -size 100x200 xc:'#ff0000' -fill '#00ff00' -draw 'point 0,0' -type truecolor \
  BMP3:"$WORK/hair/dat/fiwa.bmp" || fail "cannot make the all-hair sprite"
for shown in 1 $SCALE; do
  start_program "$WORK/hair" PORUMINA_SCALE=1
  wait_window 60 "the ${SCENE_W}x${SCENE_H} window" sized "${SCENE_W}x${SCENE_H}"
  main=$WINDOW
  if ((shown != 1)); then
    size=$((SCENE_W * shown))x$((SCENE_H * shown))
    xdotool windowsize "$main" "${size%x*}" "${size#*x}" || fail "cannot resize the window"
    wait_window 60 "the window resized to $size" sized "$size"
  fi
  xdotool mousemove --sync $((LEFT + 5)) $((TOP + 5))
  deadline=$((SECONDS + 180))
  until window_shown other_than "$main"; do
    ((SECONDS < deadline)) || fail "180 s of clicking never covered the scene at scale $shown"
    program_running || fail "the program ended before its end box at scale $shown"
    xdotool click --repeat 20 --delay 10 1
  done
  wait_window 60 "an end box at scale $shown" other_than "$main"
  box_size[end$shown]=$SIZE
  screenshot "$WINDOW" "end-box-shown$shown"
  close_program "$WINDOW"
done
# The Japanese face's line is not quite twice as tall at twice the size; a box at the asked
# scale would be half the size.
scaled_box "${box_size[end1]}" "${box_size[end$SCALE]}" $SCALE "end box" 2

echo "PASS: hidpi"
