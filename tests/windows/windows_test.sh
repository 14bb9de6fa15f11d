#!/usr/bin/env bash
# The Windows program (tools/windows.sh) under Wine, in a private Xvfb, driven from outside as a
# player would: one case per run.
#
#   windows_test.sh CASE BUILD_WINDOWS X11PROBE OUTPUT PREFIX
#
# prefix:    makes the Wine prefix PREFIX that the other cases share (wineboot, once per test
#            run), with a Japanese face linked to Wine's UI font, as Windows links one in an
#            English locale, so the end message shows as text in every language.
# play:      the 400 x 256 window, centred; clicks blacken the scene; rapid clicking brings the
#            end box, with its Japanese message as text; OK ends the program with status 0. The
#            clicks land at the window's corner, where the end box never opens.
# nosprite:  without dat\fiwa.bmp: the error box, no main window, then status 1.
# japanese:  a Japanese UI language: the error box in Japanese.
# hidpi:     Wine's LogPixels at 192 (200 %): the client area is 800 x 512, every 2 x 2 block one
#            colour.
# suites:    the window-free suites cross-built for Windows pass under Wine; test_frames' hashes
#            are the native build's.
# install:   the release's zip and installer (tools/windows/package.py): the zip holds the
#            portable folder; the installer, silent, installs it with a Start-menu entry and an
#            uninstall key; the installed program starts and ends with 0 when closed; the silent
#            uninstaller leaves nothing of it.
# Screenshots go to OUTPUT; a case that fails leaves the whole screen there too (failure.png),
# and prints the program's output and the end of Wine's log.
#
# Every wait ends on what it waits for (a window mapped, a picture drawn, a process gone); its
# time limit only stops a hang, and names what it waited for.
set -uo pipefail
[[ $# -eq 5 ]] || { echo "usage: windows_test.sh CASE BUILD_WINDOWS X11PROBE OUTPUT PREFIX" >&2; exit 2; }
case_name=$1
build=$(realpath -m "$2")
PROBE=$3
OUTPUT=$4
prefix=$(realpath -m "$5")
SCREEN_W=1280
SCREEN_H=1024
PROGRAM=wine
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
require skip wine Xvfb xdotool import
[[ -f $build/porumina/porumina.exe ]] ||
  { echo "SKIP: $build/porumina/porumina.exe is not built (tools/windows.sh --build-only --tests)"; exit 77; }

# Wine's errors, not its notes on what it leaves unimplemented, go with the program's output.
export WINEPREFIX=$prefix WINEDEBUG=fixme-all
# Wine asks for neither Mono nor Gecko, and makes no menu entries in the Unix desktop for the
# Start-menu entries the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
FAILURE_LOGS+=("$WORK/wine.log")
# Wine's processes of this prefix end with the case, whatever happened; a failed case first
# keeps a picture of the screen, then runs the command "$@", if given. wineserver -k writes the
# registry to the prefix before the server ends (a value set just before is in user.reg after),
# so no case waits for Wine's own shutdown (wineserver -w, 5 s after wineboot) only for that.
end_wine() {
  local status=$?
  if ((status != 0 && status != 77)) && [[ -n ${DISPLAY:-} ]] &&
    import -window root "$OUTPUT/failure.png" 2>/dev/null; then
    echo "the screen at the failure: $OUTPUT/failure.png"
  fi
  "$@"
  [[ -d $WINEPREFIX ]] && quietly wineserver -k
  cleanup
}
trap end_wine EXIT

# Starts porumina.exe under Wine in folder $1, with the NAME=VALUE settings that follow added to
# its environment.
start_wine() {
  (cd "$1" && exec env "${@:2}" wine porumina.exe) >"$WORK/stdout" 2>"$WORK/stderr" &
  PROGRAM_PID=$!
}

# Runs a Wine command quietly. Its output goes to a file: Wine's server, started by the first
# command and living on after it, must not hold the test's output open.
# A command that hangs is stopped after 120 s (status 124), and the log says which.
quietly() {
  local status=0
  timeout 120 "$@" >>"$WORK/wine.log" 2>&1 || status=$?
  ((status == 124)) && echo "stopped after 120 s: $*" | tee -a "$WORK/wine.log"
  return "$status"
}

# A copy of the portable folder in the work folder, as a player unpacks it anywhere.
portable() {
  cp -r "$build/porumina" "$WORK/porumina"
  echo "$WORK/porumina"
}

# Waits up to $1 seconds until window $3's rectangle X Y W H ($4 to $7) shows what the
# arithmetic condition $8 says of BLACK, WHITE and OTHER, its counts of black, white and other
# pixels; $2 names what is awaited. A window is mapped before it is painted, and a box's text is
# painted after its ground.
wait_pixels() {
  local seconds=$1 what=$2 deadline=$((SECONDS + $1))
  while :; do
    read -r BLACK WHITE OTHER < <(pixels "${@:3:5}")
    (($8)) && return
    ((SECONDS < deadline)) ||
      fail "$what did not show within $seconds s ($BLACK black, $WHITE white, $OTHER other pixels)"
    program_running || fail "the program ended before $what showed"
    sleep 0.1
  done
}

# The scene drawn in a window of size $2 ("WxH", window $1): its white ground and the girl on it,
# not a window that is only mapped; $3 names it.
SCENE='WHITE > 10000 && BLACK + OTHER > 1000'
wait_scene() { wait_pixels 30 "$3" "$1" 0 0 "${2%%x*}" "${2#*x}" "$SCENE"; }

# Box $1 of size $2 drawn: its grey ground over most of it and its text in black; $3 names it.
wait_box_drawn() {
  local width=${2%%x*} height=${2#*x}
  wait_pixels 30 "$3" "$1" 0 0 "$width" "$height" "2 * OTHER > $width * $height && BLACK > 100"
}

# Sends window $1 the close request, as a window manager would, and waits for the program to end
# with status 0. Wine takes seconds to end a program on a busy machine.
close_window() {
  "$PROBE" close "$1" || fail "cannot send the close request to window $1"
  wait_exit 60
  ((EXIT_CODE == 0)) || fail "exit code $EXIT_CODE after the close request, expected 0"
}

# Clicks the OK button of box $1 (a box's button sits centred, near its bottom).
press_ok() {
  local geometry width height
  geometry=$(our_windows | awk -v id="$1" '$1 == id { print $2 }')
  width=${geometry%%x*}
  height=${geometry#*x}
  height=${height%%+*}
  xdotool mousemove --window "$1" $((width / 2)) $((height - 17)) click 1
}

# Windows links Japanese faces to its UI fonts in every locale; Wine, in an English one, does
# not, and draws Japanese in its UI font as empty boxes. Wine also writes its own links back
# when a program starts under another code page than the last one did (after windows_japanese,
# say), so a case that shows Japanese in an English locale links the face again before it starts
# the program.
link_japanese_face() {
  quietly wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d "ipag.ttf,IPAGothic" /f || fail "cannot link the Japanese face"
}

# Waits for our window of size $1 other than the windows $2...; sets WINDOW and its geometry.
wait_box() {
  wait_window 30 "the box" other_than "${@}"
}

case $case_name in
prefix)
  rm -rf "$prefix"
  start_xvfb
  quietly wineboot -i || { cat "$WORK/wine.log"; fail "wineboot failed"; }
  link_japanese_face
  # Ended here rather than waited for: the server writes the registry as it ends.
  quietly wineserver -k
  grep -q '^"Tahoma"=str(7):"ipag\.ttf,IPAGothic' "$prefix/system.reg" ||
    fail "the prefix's registry on disk lacks the link"
  echo "PASS: the Wine prefix $prefix"
  ;;
play)
  start_xvfb
  folder=$(portable)
  # The end message is Japanese.
  link_japanese_face
  start_wine "$folder"
  wait_window 60 "the main window" sized 400x256
  main=$WINDOW
  # Centred: the outer frame is, and Wine without a window manager shows only the client area,
  # which lies lower than the frame's centre by half of the caption.
  ((LEFT == (SCREEN_W - 400) / 2)) || fail "the window is at x = $LEFT, not centred"
  centre=$(((SCREEN_H - 256) / 2))
  ((TOP >= centre && TOP <= centre + 30)) || fail "the window is at y = $TOP, not centred"
  click_x=$((LEFT + 5)) click_y=$((TOP + 5))
  wait_scene "$main" 400x256 "the scene"
  before=$(most_black "$main" 0 0 400 256)
  screenshot "$main" start
  # A click counts wherever it lands in the scene. The test clicks at the window's top-left
  # corner, away from the middle, where the end box opens: clicks still on their way when it
  # opens land beside it, never on its OK button.
  xdotool mousemove --window "$main" 5 5 click --repeat 60 --delay 50 1
  wait_pixels 30 "the black of 60 clicks (more than $((3 * before)) black pixels)" \
    "$main" 0 0 400 256 "BLACK > 3 * before"
  after=$BLACK
  screenshot "$main" clicked
  echo "black pixels: $before at the start, $after after 60 clicks"
  # Rapid clicking until the end box comes.
  deadline=$((SECONDS + 120))
  until window_shown other_than "$main"; do
    ((SECONDS < deadline)) || fail "120 s of clicking brought no end box"
    program_running || fail "the program ended before the end box"
    xdotool click --repeat 10 --delay 5 1
  done
  wait_box "$main"
  box=$WINDOW
  ((click_x < LEFT || click_x >= LEFT + ${SIZE%%x*} || click_y < TOP || click_y >= TOP + ${SIZE#*x})) ||
    fail "the end box $SIZE+$LEFT+$TOP opened under the clicks at $click_x,$click_y, which may have pressed it"
  wait_box_drawn "$box" "$SIZE" "the end box's text"
  import -window root "$OUTPUT/endbox.png"
  echo "end box $SIZE: $BLACK black, $WHITE white, $OTHER other pixels"
  press_ok "$box"
  wait_exit 60
  ((EXIT_CODE == 0)) || fail "exit code $EXIT_CODE after OK on the end box, expected 0"
  echo "PASS: window, clicks, end box, OK, status 0"
  ;;
nosprite | japanese)
  start_xvfb
  folder=$(portable)
  rm "$folder/dat/fiwa.bmp"
  # Wine takes the UI language from the Unix locale it starts in.
  language=C.UTF-8
  [[ $case_name == japanese ]] && language=ja_JP.UTF-8
  start_wine "$folder" LANG=$language LC_ALL=$language
  wait_window 60 "the error box" any
  wait_box_drawn "$WINDOW" "$SIZE" "the error box's text"
  import -window root "$OUTPUT/errorbox.png"
  window_shown sized 400x256 && fail "the main window came with the error box"
  press_ok "$WINDOW"
  wait_exit 60
  ((EXIT_CODE == 1)) || fail "exit code $EXIT_CODE after the error box, expected 1"
  echo "PASS: the error box ($language), status 1; look at $OUTPUT/errorbox.png"
  ;;
hidpi)
  start_xvfb
  folder=$(portable)
  desktop='HKCU\Control Panel\Desktop'
  # No wait for Wine's server to end: the program started next reads the value from it, or from
  # the registry files it wrote when it ended.
  quietly wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 192 /f
  # The prefix is shared: back to 96 however the case ends.
  restore_dpi() {
    quietly wineserver -k
    quietly wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f
  }
  trap 'end_wine restore_dpi' EXIT
  start_wine "$folder"
  wait_window 60 "the main window at 200 %" sized 800x512
  wait_scene "$WINDOW" 800x512 "the scene at 200 %"
  screenshot "$WINDOW" hidpi
  python3 - "$OUTPUT/hidpi.png" <<'PY' || fail "the 800 x 512 scene is not made of 2 x 2 blocks"
import subprocess, sys
raw = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True,
                     check=True).stdout
w, h = 800, 512
assert len(raw) == w * h * 3, len(raw)
px = lambda x, y: raw[(y * w + x) * 3:(y * w + x) * 3 + 3]
bad = sum(1 for y in range(0, h, 2) for x in range(0, w, 2)
          if not px(x, y) == px(x + 1, y) == px(x, y + 1) == px(x + 1, y + 1))
print(f"blocks of one colour: {w * h // 4 - bad} of {w * h // 4}")
sys.exit(1 if bad else 0)
PY
  close_window "$WINDOW"
  echo "PASS: 800 x 512 at LogPixels 192, in 2 x 2 blocks"
  ;;
suites)
  start_xvfb
  # test_bmp's POSIX cases (a FIFO, ENOTDIR, a file mode that locks out its owner) are not
  # compiled for Windows; everything else runs. The suites run side by side (each keeps its files
  # in a temporary folder of its own), so that one's start in Wine overlaps another's work.
  suites=(test_bitmap test_lineraster test_bmp test_jpeg test_frames)
  declare -A suite_pid
  for suite in "${suites[@]}"; do
    exe=$build/tests/$suite.exe
    [[ -f $exe ]] || fail "$exe is not built (tools/windows.sh --build-only --tests)"
    timeout 120 wine "$exe" --gtest_brief=1 >"$OUTPUT/$suite.log" 2>&1 &
    suite_pid[$suite]=$!
  done
  failed=()
  for suite in "${suites[@]}"; do
    status=0
    wait "${suite_pid[$suite]}" || status=$?
    if ((status == 0)); then
      echo "$suite: $(grep -E '^\[  PASSED  \]' "$OUTPUT/$suite.log")"
    else
      ((status == 124)) && echo "stopped after 120 s" >>"$OUTPUT/$suite.log"
      cat "$OUTPUT/$suite.log"
      failed+=("$suite")
    fi
  done
  ((${#failed[@]} == 0)) || fail "${failed[*]} failed under Wine (logs above)"
  echo "PASS: the window-free suites under Wine"
  ;;
install)
  require fail makensis python3
  start_xvfb
  # The release's own packing, at a fixed time.
  SOURCE_DATE_EPOCH=0 python3 "$(dirname "$0")/../../tools/windows/package.py" "$build" test \
    "$WORK/release" >"$WORK/package.log" 2>&1 || { cat "$WORK/package.log"; fail "packing failed"; }
  python3 -m zipfile -e "$WORK/release/porumina-test-win64.zip" "$WORK/unzipped" ||
    fail "the zip does not unpack"
  diff -r "$build/porumina" "$WORK/unzipped/porumina" || fail "the zip is not the portable folder"
  users=$WINEPREFIX/drive_c/users
  # Everything in the users' folders but their Temp, where Wine and NSIS keep their own files.
  # Nor the user's programs folder itself, which Windows keeps for every per-user program: the
  # installer makes it if it is missing, and it may be there before (an earlier run in this prefix
  # leaves it). What is in it stays in both lists.
  user_files() {
    (cd "$users" && find . -path './*/Temp' -prune -o -print | LC_ALL=C sort) |
      grep -vx '\./[^/]*/AppData/Local/Programs'
  }
  user_files >"$WORK/before"
  quietly wine "$WORK/release/porumina-test-win64-setup.exe" /S ||
    fail "the installer ended with status $?"
  # The installer writes its files, link and key itself before it ends (the uninstaller below is
  # another matter), so the checks need not wait for Wine's shutdown.
  folder=$(echo "$users"/*/AppData/Local/Programs/Porumina)
  [[ -d $folder ]] || fail "nothing was installed in the user's programs folder"
  diff -r -x uninstall.exe "$build/porumina" "$folder" || fail "the installed files differ"
  [[ -f $folder/uninstall.exe ]] || fail "no uninstaller was installed"
  shortcut=$(echo "$users"/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Porumina.lnk)
  python3 - "$shortcut" <<'PY' || fail "the Start-menu entry does not start the installed program"
import sys
# The link's target, as its local path (ANSI)
target = b"\\AppData\\Local\\Programs\\Porumina\\porumina.exe"
sys.exit(0 if target in open(sys.argv[1], "rb").read() else 1)
PY
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Porumina'
  wine reg query "$key" /v UninstallString 2>>"$WORK/wine.log" | grep -q 'uninstall\.exe' ||
    fail "no uninstall key names the uninstaller"
  # Started as its Start-menu entry starts it, in its own folder; closed as a player closes it.
  start_wine "$folder"
  wait_window 60 "the installed program's window" sized 400x256
  # The scene, not a blank window: the girl read from the installed dat\.
  wait_scene "$WINDOW" 400x256 "the installed program's scene"
  screenshot "$WINDOW" installed
  close_window "$WINDOW"
  # The uninstaller copies itself to Temp and runs from there; wineserver -w waits for the copy.
  quietly wine "$folder/uninstall.exe" /S || fail "the uninstaller ended with status $?"
  quietly wineserver -w || fail "Wine's processes did not end after the uninstaller"
  [[ ! -e $folder ]] || fail "the uninstaller left $(find "$folder" | head -5)"
  [[ ! -e $shortcut ]] || fail "the uninstaller left the Start-menu entry"
  wine reg query "$key" >>"$WORK/wine.log" 2>&1 && fail "the uninstaller left the uninstall key"
  user_files | diff "$WORK/before" - ||
    fail "the uninstaller left files in the user's folders (above)"
  echo "PASS: zip, silent install, the installed program ended with 0, silent uninstall left nothing"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
