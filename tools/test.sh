#!/usr/bin/env bash
# Builds and runs the whole test suite: a release build and an AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test "$@"
jobs=$(nproc)
# Each stage says when it began, so a slow run shows where its time went.
stage() { echo "=== $* (at $SECONDS s) ==="; }

stage "Release and sanitizer builds"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORUMINA_SANITIZE=ON -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=OFF
cmake --build build-asan -j"$jobs"
stage "The page and the Windows program"
# The page, which the release build's web_* tests load in Chromium.
tools/web.sh --build-only
# The Windows program and its window-free suites, which the release build's windows_* tests run
# under Wine. Where a library's Debian source package cannot be fetched (status 3: Debian 13's
# gettext here), nothing is built and those tests skip, saying so; any other failure fails.
windows_status=0
tools/windows.sh --build-only --tests || windows_status=$?
if ((windows_status == 3)); then
  echo "=== The Windows program was not built, as a source package could not be fetched (above):" \
    "the windows_* tests skip and the release leaves out its Windows files ==="
elif ((windows_status != 0)); then
  exit "$windows_status"
fi

status=0
stage "clang-tidy over every source of the release build"
# .clang-tidy turns every finding into an error; any line of a finding fails the run as well.
# run-clang-tidy always asks for colours; the log is kept plain.
if ! run-clang-tidy -p build -quiet -j"$jobs" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >build/clang-tidy.log ||
  grep -qE '(warning|error): ' build/clang-tidy.log; then
  grep -E -A3 '(warning|error): ' build/clang-tidy.log || tail -20 build/clang-tidy.log
  status=1
else
  echo "clang-tidy: no findings"
fi
stage "clang-tidy over the page's own sources (the web build), with the same configuration"
# The web build's compile database names em++; clang-tidy gets the target, sysroot and defines
# that em++ adds for Debian's clang (em++ --cflags), less the code generator's own -mllvm options.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
read -ra em_flags <<<"$(em++ --cflags)"
tidy_web=()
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
stage "Debian package: build, install, start, remove (root only)"
tools/package-check.sh build || status=1
stage "Reproducible release: two builds, settings varied, the same SHA256SUMS (tools/release-check.sh)"
tools/release-check.sh || status=1
stage "Release build: ctest"
(cd build && ctest --output-on-failure -j"$jobs") || status=1
stage "AddressSanitizer + UBSan build: ctest"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  ctest --output-on-failure -j"$jobs") || status=1
stage "Done"
exit $status
