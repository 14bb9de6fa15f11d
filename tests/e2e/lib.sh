# shellcheck shell=bash
# What the end-to-end scripts share: the tools they need, a fresh output folder and a private
# work folder, the servers and the program they start (always stopped on exit, even after a
# failure), the private Xvfb, and the program's start and end. Sourced by e2e.sh and wayland.sh
# once they have set PROGRAM, OUTPUT, SCREEN_W and SCREEN_H.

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

# Lets Xvfb choose a free display and waits until it says it is ready; exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
    3>"$WORK/display" 2>"$WORK/xvfb.log" &
  local pid=$!
  SERVER_PIDS+=("$pid")
  for _ in $(seq 100); do
    # The number arrives as a whole line once the server accepts connections.
    if (($(wc -l <"$WORK/display") > 0)); then
      DISPLAY=":$(tr -d '\n' <"$WORK/display")"
      export DISPLAY
      return
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$WORK/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
  done
  fail "Xvfb did not report its display"
}

# Starts the program in working directory $1, with the NAME=VALUE settings that follow added to
# its environment.
start_program() {
  (cd "$1" && exec env "${@:2}" "$PROGRAM") >"$WORK/stdout" 2>"$WORK/stderr" &
  PROGRAM_PID=$!
}

# Waits up to $1 seconds for the program to end; sets EXIT_CODE.
wait_exit() {
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      wait "$PROGRAM_PID"
      # shellcheck disable=SC2034 # the sourcing scripts read it
      EXIT_CODE=$?
      PROGRAM_PID=""
      return
    fi
    sleep 0.1
  done
  fail "the program did not end within $1 s"
}

program_running() { kill -0 "$PROGRAM_PID" 2>/dev/null; }
