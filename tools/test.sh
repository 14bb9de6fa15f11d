#!/usr/bin/env bash
# Builds and runs the whole test suite: a release build and an AddressSanitizer + UBSan build,
# the page and the Windows program, their tests, clang-tidy, the package check and the release
# check.
#
#   tools/test.sh [--with-load N] [--always]
#
# --with-load N: N more CPU-bound processes run from the first step to the last, as other work
#                does on a developer's machine; everything must pass all the same.
# --always:      passed on to tools/deps.sh (apt-get update and install even when nothing is
#                missing).
#
# The builds are the release's own (tools/release.sh builds the same way), so the release check
# packs them and builds only once more. After the builds two lanes run side by side, each with
# its own log, printed in full at the end: the checks (clang-tidy, the package check, the
# release check: all processor work, so at a lower priority) and the tests (ctest in the release
# build, then in the sanitizer build: mostly waiting on windows, browsers and Wine). Each stage
# says when it began, so a slow run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: tools/test.sh [--with-load N] [--always]" >&2
  exit 2
}
load=0
deps_args=()
while [[ $# -gt 0 ]]; do
  case $1 in
  --with-load)
    [[ ${2:-} =~ ^[0-9]+$ ]] || usage
    load=$2
    shift 2
    ;;
  --always)
    deps_args+=("$1")
    shift
    ;;
  *) usage ;;
  esac
done

jobs=$(nproc)
stage() { echo "=== $* (at $SECONDS s) ==="; }

# Whatever runs in the background (the load, a lane, a build stream) ends with the command,
# however it ends: each with all it started.
background=()
stop_tree() {
  local child
  for child in $(pgrep -P "$1"); do
    stop_tree "$child"
  done
  kill "$1" 2>/dev/null || true
}
stop_background() {
  local pid
  for pid in "${background[@]}"; do
    stop_tree "$pid"
  done
  wait 2>/dev/null || true
}
trap stop_background EXIT
trap 'exit 130' INT TERM

if ((load > 0)); then
  for ((i = 0; i < load; i++)); do
    # Bounded, should this shell be killed outright.
    timeout 14400 bash -c 'while :; do :; done' &
    background+=("$!")
  done
  echo "=== $load more CPU-bound processes run until the end ==="
fi

tools/deps.sh test "${deps_args[@]}"

# --- The checks' lane ---------------------------------------------------------------------------
# clang-tidy reads only the compile database and the sources (none is generated), so it starts
# once the release build is configured, beside the builds; the rest waits for them. It runs at
# the same priority as everything else: at a lower one, the other work of a busy machine would
# leave it next to nothing.
checks() {
  local status=0 windows_build
  stage "checks: clang-tidy over every source of the release build"
  # .clang-tidy turns every finding into an error; any line of a finding fails the run as well.
  # run-clang-tidy always asks for colours; the log is kept plain.
  if ! run-clang-tidy -p build -quiet -j"$jobs" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >build/clang-tidy.log ||
    grep -qE '(warning|error): ' build/clang-tidy.log; then
    grep -E -A3 '(warning|error): ' build/clang-tidy.log || tail -20 build/clang-tidy.log
    status=1
  else
    echo "clang-tidy: no findings"
  fi
  stage "checks: waiting for the builds"
  flock build/builds.lock true
  windows_build=$(cat build/builds.done 2>/dev/null) || {
    echo "the builds did not finish: nothing more to check"
    return 1
  }
  stage "checks: clang-tidy over the page's own sources (the web build), with the same configuration"
  # The web build's compile database names em++; clang-tidy gets the target, sysroot and defines
  # that em++ adds for Debian's clang (em++ --cflags), less the code generator's own -mllvm options.
  local em_flags tidy_web=() i
  read -ra em_flags <<<"$(NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} em++ --cflags)"
  for ((i = 0; i < ${#em_flags[@]}; i++)); do
    if [[ ${em_flags[i]} == -mllvm ]]; then
      ((i += 1))
      continue
    fi
    tidy_web+=("--extra-arg-before=${em_flags[i]}")
  done
  if ! clang-tidy -p build-web --quiet "${tidy_web[@]}" web/main.cpp platform/web/WebBackend.cpp \
    >build/clang-tidy-web.log 2>&1 || grep -qE '(warning|error): ' build/clang-tidy-web.log; then
    grep -E -A3 '(warning|error): ' build/clang-tidy-web.log || tail -20 build/clang-tidy-web.log
    status=1
  else
    echo "clang-tidy (page): no findings"
  fi
  stage "checks: Debian package: build, install, start, remove (root only)"
  tools/package-check.sh build || status=1
  stage "checks: reproducible release: these builds packed, one more build with every setting changed, the same SHA256SUMS"
  if tools/release.sh --packing build build-web "$windows_build" build/release >build/release.log 2>&1; then
    tools/release-check.sh --against build/release || status=1
  else
    tail -n 40 build/release.log
    echo "tools/release.sh could not pack these builds (above: the end of build/release.log)"
    status=1
  fi
  stage "checks: done, status $status"
  return "$status"
}

# The checks' lane, started during the builds. Its stage lines show as they come;
# everything else waits for the end.
exec 3>&1
checks_status=0
tests_status=0
start_checks() {
  stage "The checks' lane, beside the builds and then the tests (log: build/checks.log)"
  (
    exec 4>&-
    checks 2>&1 | tee build/checks.log | grep --line-buffered -E '^=== .* \(at [0-9]+ s\) ===$' || true
  ) &
  checks_pid=$!
  background+=("$checks_pid")
}

stage "Builds: release and sanitizer; beside them the page and the Windows program (log: build/others.log)"
# Two streams at once: their configure steps, link steps and the libraries' configure scripts
# run on one core each, and the other stream's compiles fill the other core meanwhile.
# The page, which the release build's web_* tests load in the browsers, and the Windows program
# and its window-free suites, which its windows_* tests run under Wine. Where a library's Debian
# source package cannot be fetched (status 3: Debian 13's gettext here), the Windows program is
# not built and those tests skip, saying so; any other failure fails.
others() {
  tools/web.sh --build-only --reproducible || return
  local status=0
  tools/windows.sh --build-only --reproducible --tests || status=$?
  echo "$status" >build/others.windows-status
  ((status == 0 || status == 3))
}
mkdir -p build
rm -f build/others.windows-status build/builds.done
# Held until every build is done: the checks' lane, which starts as soon as the release build is
# configured, waits on it before it needs what the builds make.
exec 4>build/builds.lock
flock 4
others 4>&- >build/others.log 2>&1 &
others_pid=$!
background+=("$others_pid")
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=ON \
  -DPORUMINA_REPRODUCIBLE=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
start_checks
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORUMINA_SANITIZE=ON -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=OFF
cmake --build build-asan -j"$jobs"
stage "Builds: waiting for the page and the Windows program"
if ! wait "$others_pid"; then
  tail -n 60 build/others.log
  echo "=== Building the page or the Windows program failed (above: the end of build/others.log) ==="
  exit 1
fi
windows_build=build-windows
if [[ $(cat build/others.windows-status) == 3 ]]; then
  grep -E '^windows\.sh: ' build/others.log || true
  echo "=== The Windows program was not built, as a source package could not be fetched (above):" \
    "the windows_* tests skip and the release leaves out its Windows files ==="
  windows_build=-
fi
echo "$windows_build" >build/builds.done
flock -u 4
exec 4>&-

# --- The tests' lane ----------------------------------------------------------------------------
# Their logs are printed in the order they were written, so the command's output closes with the
# two ctest summaries.
tests() {
  local status=0
  stage "tests: release build: ctest" >&3
  (cd build && ctest --output-on-failure -j"$jobs") >build/ctest.log 2>&1 || status=1
  stage "tests: AddressSanitizer + UBSan build: ctest" >&3
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
    ctest --output-on-failure -j"$jobs") >build-asan/ctest.log 2>&1 || status=1
  stage "tests: done, status $status" >&3
  return "$status"
}

stage "The tests' lane beside the checks' (logs: build/ctest.log, build-asan/ctest.log)"
tests &
tests_pid=$!
background+=("$tests_pid")
wait "$tests_pid" || tests_status=$?
wait "$checks_pid" || true
checks_status=$(sed -n 's/^=== checks: done, status \([0-9]*\) .*/\1/p' build/checks.log)
[[ -n $checks_status ]] || checks_status=1
exec 3>&-

echo
echo "=== The checks' lane: build/checks.log ==="
grep -vE '^=== .* \(at [0-9]+ s\) ===$' build/checks.log || true
echo "=== Release build: ctest (build/ctest.log) ==="
cat build/ctest.log
echo "=== AddressSanitizer + UBSan build: ctest (build-asan/ctest.log) ==="
cat build-asan/ctest.log
stage "Done"
((checks_status == 0 && tests_status == 0))
