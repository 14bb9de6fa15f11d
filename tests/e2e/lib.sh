# shellcheck shell=bash
# What the end-to-end scripts share: the tools they need, a fresh output folder and a private
# work folder, the servers and the program they start (always stopped on exit, even after a
# failure), the private Xvfb, the program's start and end, and what they look at in its windows:
# finding and awaiting them, counting their pixels, screenshots, and closing them. Sourced by
# every script here once it has set PROGRAM, PROBE (the x11probe), OUTPUT, SCREEN_W and SCREEN_H.

# shellcheck disable=SC2034 # the sourcing scripts read it
readonly TITLE="ポルミナ"

rm -rf "$OUTPUT"
mkdir -p "$OUTPUT"
WORK=$(mktemp -d)
readonly WORK
PROGRAM_PID=""
# The servers started so far, stopped in reverse order once the program is gone.
SERVER_PIDS=()
# Logs printed after the program's own output when a check fails.
FAILURE_LOGS=()

# Makes sure the commands "${@:2}" are installed: a missing one skips the case if $1 is "skip",
# and fails it otherwise.
require() {
  local tool
  for tool in "${@:2}"; do
    command -v "$tool" >/dev/null && continue
    [[ $1 == skip ]] && { echo "SKIP: $tool is not installed (tools/deps.sh installs it)"; exit 77; }
    echo "FAIL: $tool is missing (tools/deps.sh installs it)"
    exit 1
  done
}

# Stops process $1 and waits for it: asked first, forced if it lingers past 5 s, so that a
# server that hangs on its way out cannot hold the case open.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && kill -KILL "$1"
  wait "$1" 2>/dev/null
}

cleanup() {
  [[ -n $PROGRAM_PID ]] && stop_process "$PROGRAM_PID"
  local i
  for ((i = ${#SERVER_PIDS[@]} - 1; i >= 0; i--)); do
    stop_process "${SERVER_PIDS[i]}"
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for stream in stdout stderr; do
    if [[ -s $WORK/$stream ]]; then
      echo "--- program $stream:"
      cat "$WORK/$stream"
    fi
  done
  local log
  for log in "${FAILURE_LOGS[@]}"; do
    if [[ -s $log ]]; then
      echo "--- $(basename "$log"), last lines:"
      tail -n 40 "$log"
    fi
  done
  exit 1
}

# Waits until the command "${@:3}" succeeds, trying it every 0.05 s, and fails naming what it
# waited for ($2) once $1 seconds have passed. The limit is only there to stop a hang: on a busy
# machine everything takes longer, so callers give tens of seconds, never a few.
wait_until() {
  local limit=$1 what=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what: not within $limit s${SEEN:+ (last seen: $SEEN)}"
    sleep 0.05
  done
}

# Lets Xvfb choose a free display and waits until it says it is ready; exports DISPLAY.
start_xvfb() {
  # There before Xvfb starts, so the wait below never reads a file that is not yet made.
  : >"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
    3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  SERVER_PIDS+=("$XVFB_PID")
  FAILURE_LOGS+=("$WORK/xvfb.log")
  # The number arrives as a whole line once the server accepts connections.
  wait_until 60 "Xvfb reporting its display" xvfb_reported
  DISPLAY=":$(tr -d '\n' <"$WORK/display")"
  export DISPLAY
}
xvfb_reported() {
  kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start"
  (($(wc -l <"$WORK/display") > 0))
}

# Starts the program in working directory $1, with the NAME=VALUE settings that follow added to
# its environment.
start_program() {
  (cd "$1" && exec env "${@:2}" "$PROGRAM") >"$WORK/stdout" 2>"$WORK/stderr" &
  PROGRAM_PID=$!
}

# Waits for the program to end, up to $1 seconds (default 60); sets EXIT_CODE.
wait_exit() {
  wait_until "${1:-60}" "the program ending" program_ended
  wait "$PROGRAM_PID"
  # shellcheck disable=SC2034 # the sourcing scripts read it
  EXIT_CODE=$?
  PROGRAM_PID=""
}
program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }

program_running() { kill -0 "$PROGRAM_PID" 2>/dev/null; }

# Lines "id WxH+X+Y" of the viewable windows whose title matches the extended regular expression
# $1: top-level windows, or the windows a window manager framed, placed on the screen.
windows_titled() {
  "$PROBE" list | awk -F'\t' -v title="$1" '$2 == "viewable" && $4 ~ title { print $1, $3 }'
}

# Lines "id WxH+X+Y" of our viewable windows: those captioned with our title.
our_windows() { windows_titled "^$TITLE\$"; }

# Filters of those lines, for wait_window and window_shown: any window; windows of size $1 ("WxH");
# windows of any other size; windows other than those with the ids given.
any() { cat; }
sized() { awk -v size="$1" 'index($2, size "+") == 1'; }
not_sized() { awk -v size="$1" 'index($2, size "+") != 1'; }
other_than() { awk -v ids=" $* " 'index(ids, " " $1 " ") == 0'; }

# True while one of our windows that the filter "$@" keeps is shown.
window_shown() { our_windows | "$@" | grep -q .; }

# Waits up to $1 seconds for one of our windows that the filter "${@:3}" keeps; $2 names what is
# awaited. Sets WINDOW, its GEOMETRY ("WxH+X+Y"), SIZE ("WxH"), and LEFT and TOP on the screen.
wait_window() {
  local seconds=$1 what=$2 line
  local deadline=$((SECONDS + seconds))
  shift 2
  while :; do
    line=$(our_windows | "$@" | head -n 1)
    [[ -n $line ]] && break
    program_running || fail "the program ended before $what appeared"
    if ((SECONDS >= deadline)); then
      "$PROBE" list
      fail "$what did not appear within $seconds s"
    fi
    sleep 0.1
  done
  read -r WINDOW GEOMETRY <<<"$line"
  SIZE=${GEOMETRY%%+*}
  IFS='+' read -r _ LEFT TOP <<<"$GEOMETRY"
}

# Prints the count of black, white and other pixels in the rectangle X Y W H ($2 to $5) of
# window $1.
pixels() { "$PROBE" pixels "$@" | sed 's/[a-z]*=//g'; }

# Waits until window $1, $2 x $3 pixels, shows the sprite: the program's first picture is on
# screen, not just the window's background.
wait_painted() {
  wait_until 60 "the first picture in window $1" painted "$@"
}
painted() {
  local other
  read -r _ _ other < <(pixels "$1" 0 0 "$2" "$3")
  ((other > 2000))
}

# The most black pixels in the rectangle X Y W H ($2 to $5) of window $1 over a few redraws:
# the highest of three readings 0.15 s apart.
most_black() {
  local most=0 black
  for _ in 1 2 3; do
    read -r black _ < <(pixels "$@")
    ((black > most)) && most=$black
    sleep 0.15
  done
  echo "$most"
}

# Waits until the rectangle X Y W H ($2 to $5) of window $1 holds more than three times $6 black
# pixels: the thicker tendrils that clicks just sent bring, once the program has taken them in
# and drawn them. Prints the last count, whether or not it got there, for the caller to judge.
blacker_than() {
  local black
  read -r black _ < <(pixels "$1" "$2" "$3" "$4" "$5")
  SEEN=$black
  ((black > 3 * $6))
}
black_after_clicks() {
  local limit=30 deadline
  deadline=$((SECONDS + limit))
  until blacker_than "$@"; do
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  echo "$SEEN"
}

# Saves a picture of window $1 as $2.png in the case's output folder.
screenshot() { import -window "$1" "$OUTPUT/$2.png" || fail "cannot screenshot window $1"; }

# Sends window $1 the close request, as a window manager would, and waits for the program to end
# with status $2 (0 if not given).
close_program() {
  local expected=${2:-0}
  "$PROBE" close "$1" || fail "cannot send the close request to window $1"
  wait_exit
  ((EXIT_CODE == expected)) || fail "exit code $EXIT_CODE after the close request, expected $expected"
}
