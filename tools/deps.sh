#!/usr/bin/env bash
# Installs the Debian packages that one of the README's commands needs; only missing packages,
# through sudo when not root.
#
#   tools/deps.sh run|release|test [--always]
#
# run:     what the toy needs to build and start: a compiler, CMake, FLTK, libjpeg-turbo,
#          fontconfig, a Japanese font and gettext (msgfmt compiles the message catalogues).
#          Nothing else, so a player's first start is quick.
# release: that plus what tools/release.sh needs to make the Debian package.
# test:    all of that plus what the test suite, the package check, the release check, the
#          fuzzers, the benchmarks and the tools need. (The benchmark plot also wants gnuplot-nox;
#          nothing tested needs it.)
# --always: run apt-get update and install even when nothing is missing.
#
# Debian 12 (bookworm) and 13 (trixie) are supported. The clang tools are asked for by Debian's
# unversioned names (clang, clang-tidy, llvm, libclang-rt-dev), so each release brings its own
# default version (14 on Debian 12, 19 on Debian 13) and the scripts call the unversioned
# commands; no version number is written anywhere else.
set -euo pipefail

RUN_PACKAGES=(
  g++ cmake make pkg-config
  libfltk1.3-dev libjpeg-dev libfontconfig-dev fonts-ipafont-gothic gettext
)
RELEASE_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  # the package's library dependencies (dpkg-shlibdeps), found by CPack through file(1); the
  # release's time stamp is the last commit's date
  dpkg-dev file git
)
TEST_PACKAGES=(
  "${RELEASE_PACKAGES[@]}"
  # test programs, benchmarks and their peers
  libgtest-dev libbenchmark-dev libcairo2-dev libagg-dev
  # the real window under an X server (bare, and under a window manager), driven and
  # photographed from outside
  xvfb openbox xdotool x11-utils imagemagick
  # a Wayland session: weston nested in an Xvfb, running the toy through XWayland
  weston xwayland
  # when each frame leaves for the X server, for the quiet loop's measurement
  strace
  # fuzzers, the second compiler, and the linter; llvm-cov and llvm-profdata for the coverage;
  # the release's default LLVM
  clang libclang-rt-dev clang-tidy llvm
  # the Debian package's checks: validation (desktop entry, AppStream), policy and hardening
  desktop-file-utils appstream lintian devscripts
  # the release check: a build days later, and the report on any difference between two builds
  faketime diffoscope-minimal
  # the icon check reads the committed icons with Python
  python3
  # the locale definitions the tests and the release check build their ja_JP.UTF-8 locale from
  # (localedef), so they run in Japanese without changing the system's locales
  locales
)

case "${1:-}" in
run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
release) PACKAGES=("${RELEASE_PACKAGES[@]}") ;;
test) PACKAGES=("${TEST_PACKAGES[@]}") ;;
*)
  echo "usage: tools/deps.sh run|release|test [--always]" >&2
  exit 2
  ;;
esac
always=0
[[ "${2:-}" == "--always" ]] && always=1

release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-unknown}") || release=unknown
case $release in
bookworm | trixie) ;;
*) echo "deps.sh: $release is untested (Debian 12 and 13 are); trying Debian's package names" >&2 ;;
esac

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 && $always -eq 0 ]]; then
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
# Another apt run (an unattended upgrade, a parallel job) holds the lock for a while at most.
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q)
echo "Installing: ${missing[*]:-${PACKAGES[*]}}"
"${SUDO[@]}" "${APT[@]}" update
"${SUDO[@]}" "${APT[@]}" install --no-install-recommends "${PACKAGES[@]}"
