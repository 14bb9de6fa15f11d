#!/usr/bin/env bash
# Measures the program's default loop against its low-power loop (PORUMINA_LOW_POWER=1) in a real
# window on a private Xvfb, and prints the figures: the CPU time the process itself counted while
# it sat idle, and the intervals between the frames it sent to the X server.
# Usage: quietloop.sh PROGRAM X11PROBE OUTPUT_DIR [IDLE_SECONDS [FRAME_SECONDS]]
#   IDLE_SECONDS (default 30): how long each idle run is watched for its CPU time.
#   FRAME_SECONDS (default 10): how long each traced run is watched for its frames.
# Nothing here is a timed assertion: the figures are printed and kept in OUTPUT_DIR/figures.txt.
# What must hold either way is checked: the window comes up, frames keep coming, clicks thicken
# the tendrils, and the close request ends the program with status 0.
# Frame times come from strace, which sees each frame leave as large writes to the X connection
# (only those calls stop the program); without strace they are left out.
# Exit code 0: passed, 77: skipped (no Xvfb), anything else: failed.
set -uo pipefail

PROGRAM=$(realpath "$1")
PROBE=$(realpath "$2")
readonly PROGRAM PROBE OUTPUT=$3 IDLE_SECONDS=${4:-30} FRAME_SECONDS=${5:-10}
readonly SCREEN_W=1024 SCREEN_H=768 CLIENT_W=400 CLIENT_H=256
# Writes at least this large carry a picture; those less than 20 ms apart are one frame.
readonly PICTURE_WRITE=65536 SAME_FRAME=0.020
# Frames while the window settles, left out of the intervals.
readonly SETTLING_FRAMES=5

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
require skip Xvfb
require fail xdotool
HAVE_STRACE=""
command -v strace >/dev/null && HAVE_STRACE=yes

# The process id of the program itself: PROGRAM_PID, or the child strace started.
program_process() {
  local child
  child=$(pgrep -P "$PROGRAM_PID" -x "$(basename "$PROGRAM")" | head -n 1)
  echo "${child:-$PROGRAM_PID}"
}

# CPU time of process $1 so far, user plus system, in clock ticks.
cpu_ticks() {
  # Fields 14 and 15 of /proc/PID/stat; the name in field 2 holds no spaces here.
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Clicks 60 times into the scene; fails unless the tendrils grew thicker. $1 names the run.
check_clicks() {
  local before after
  read -r before _ < <(pixels "$WINDOW" 0 0 $CLIENT_W $CLIENT_H)
  xdotool mousemove --sync $((LEFT + 100)) $((TOP + 128)) click --repeat 60 --delay 10 1
  after=$(black_after_clicks "$WINDOW" 0 0 $CLIENT_W $CLIENT_H "$before")
  echo "$1: black pixels before clicking $before, after $after"
  ((after > 3 * before)) || fail "$1: 60 clicks did not thicken the tendrils ($before -> $after)"
}

# An idle run with PORUMINA_LOW_POWER=$1; sets CPU (its CPU seconds) and WALL (the seconds
# watched).
idle_cpu() {
  echo "idle run, PORUMINA_LOW_POWER=$1: $IDLE_SECONDS s"
  start_program "$(dirname "$PROGRAM")" "PORUMINA_LOW_POWER=$1"
  wait_window 60 "the window" any
  sleep 2
  local pid start end started ended hz
  pid=$(program_process)
  hz=$(getconf CLK_TCK)
  start=$(cpu_ticks "$pid")
  started=$(date +%s.%N)
  sleep "$IDLE_SECONDS"
  end=$(cpu_ticks "$pid")
  ended=$(date +%s.%N)
  close_program "$WINDOW"
  read -r CPU WALL < <(awk -v t="$((end - start))" -v hz="$hz" -v a="$started" -v b="$ended" \
    'BEGIN { printf "%.2f %.1f\n", t / hz, b - a }')
}

# Frame intervals of a traced run with PORUMINA_LOW_POWER=$1, written to $2 (one per line, ms).
frame_intervals() {
  local trace=$WORK/trace.$1
  # LeakSanitizer cannot run under ptrace; the idle runs of a sanitizer build still check leaks.
  (cd "$(dirname "$PROGRAM")" && exec env "PORUMINA_LOW_POWER=$1" \
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f --seccomp-bpf \
    -e trace=writev -e quiet=attach,exit -ttt -o "$trace" "$PROGRAM") \
    >"$WORK/stdout" 2>"$WORK/stderr" &
  PROGRAM_PID=$!
  wait_window 60 "the window" any
  sleep "$FRAME_SECONDS"
  check_clicks "traced run, PORUMINA_LOW_POWER=$1"
  close_program "$WINDOW"
  cp "$trace" "$OUTPUT/trace.$1"
  # Fields: [pid] seconds writev(...) = bytes. A frame starts with a picture write that follows
  # the previous one by more than SAME_FRAME; only frames before the clicks are kept.
  awk -v big="$PICTURE_WRITE" -v same="$SAME_FRAME" -v skip="$SETTLING_FRAMES" \
    -v span="$FRAME_SECONDS" '
    $NF + 0 < big || $(NF - 1) != "=" { next }
    {
      t = $2 + 0
      if (last != "" && t - last <= same) { last = t; next }
      last = t
      frames++
      if (frames == 1) first = t
      if (t - first > span - 0.5) exit
      if (frames > skip + 1) printf "%.1f\n", (t - previous) * 1000
      previous = t
    }' "$trace" >"$2"
}

# Prints "COUNT MEAN MEDIAN MIN MAX" of the numbers in file $1.
summary() {
  sort -n "$1" | awk '{ v[NR] = $1; sum += $1 } END {
    if (NR == 0) { print "0 - - - -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%d %.2f %.1f %.1f %.1f\n", NR, sum / NR, m, v[1], v[NR] }'
}

start_xvfb
FIGURES=$OUTPUT/figures.txt
{
  echo "idle CPU over ${IDLE_SECONDS} s (utime + stime from /proc/PID/stat), frame intervals over" \
    "${FRAME_SECONDS} s (strace -e trace=writev, first ${SETTLING_FRAMES} frames left out)"
  printf '%-22s %8s %8s %10s %9s %10s %8s %8s\n' "loop" "CPU s" "wall s" "intervals" \
    "mean ms" "median ms" "min ms" "max ms"
} >"$FIGURES"
for value in 0 1; do
  name=$([[ $value == 1 ]] && echo "PORUMINA_LOW_POWER=1" || echo "PORUMINA_LOW_POWER=0")
  idle_cpu "$value"
  count="-" mean="-" median="-" low="-" high="-"
  if [[ -n $HAVE_STRACE ]]; then
    frame_intervals "$value" "$WORK/intervals.$value"
    cp "$WORK/intervals.$value" "$OUTPUT/intervals.$value"
    read -r count mean median low high < <(summary "$WORK/intervals.$value")
    ((count >= 2)) || fail "$name: frames stopped coming ($count intervals in $FRAME_SECONDS s)"
  else
    # Without the trace, the window still has to show that frames come and clicks count.
    start_program "$(dirname "$PROGRAM")" "PORUMINA_LOW_POWER=$value"
    wait_window 60 "the window" any
    wait_painted "$WINDOW" "$CLIENT_W" "$CLIENT_H"
    check_clicks "untraced run, $name"
    close_program "$WINDOW"
  fi
  printf '%-22s %8s %8s %10s %9s %10s %8s %8s\n' "$name" "$CPU" "$WALL" "$count" "$mean" \
    "$median" "$low" "$high" >>"$FIGURES"
done
[[ -n $HAVE_STRACE ]] || echo "strace is not installed: frame intervals left out" >>"$FIGURES"
# Other work on the machine takes CPU from the busy loop and delays the quiet loop's wake-ups.
echo "load average at the end (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores" \
  >>"$FIGURES"
cat "$FIGURES"
echo "PASS: quietloop"
