#!/usr/bin/env bash
# Installs the Debian packages that one of the README's commands needs; only missing packages,
# through sudo when not root.
#
#   tools/deps.sh run|release|web|windows|test [--always]
#   tools/deps.sh source PACKAGE FOLDER
#   tools/deps.sh reuse PACKAGE DEPS LIBRARY FROM RECIPE
#
# run:     what the toy needs to build and start: a compiler, CMake, FLTK, libjpeg-turbo,
#          fontconfig, a Japanese font and gettext (msgfmt compiles the message catalogues).
#          Nothing else, so a player's first start is quick.
# release: that plus the page's (web, below) and what tools/release.sh needs to make the Debian
#          package.
# web:     what the page needs (tools/web.sh): Debian's emscripten, CMake, gettext, the tools
#          that unpack a Debian source package, and Python to serve the page.
# windows: what the Windows program needs (tools/windows.sh): Debian's MinGW-w64 cross compiler
#          (the -posix one), CMake, gettext, Python (the icon), the tools that unpack a Debian
#          source package, and Wine to start it.
# test:    all of that and windows' plus what the test suite, the package check, the release
#          check, the fuzzers, the benchmarks and the tools need, the page's tests in Debian's
#          Chromium and Firefox among them. (The benchmark plot also wants gnuplot-nox; nothing
#          tested needs it.)
# --always: run apt-get update and install even when nothing is missing.
# source:  fetches Debian's source package PACKAGE with apt-get source and unpacks it into
#          FOLDER/PACKAGE, through a deb-src sources file of its own (FOLDER/apt/deb-src.sources)
#          that names the mirrors and suites this machine's Debian packages come from; apt checks
#          the signatures of the lists against Debian's archive keyring and the files against the
#          lists. The system's own apt configuration is left as it is.
# reuse:   copies the library FROM/LIBRARY (a folder with lib/, include/ and the RECIPE it was
#          built with) to DEPS/LIBRARY, when it was built with the same RECIPE from a source of
#          PACKAGE (FROM/source/PACKAGE, as `source` unpacked it) that is byte for byte the one
#          in DEPS/source/PACKAGE; status 1, copying nothing, otherwise. The release check's
#          second build takes the Windows program's and the page's libraries from the test
#          command's builds this way.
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
WEB_PACKAGES=(
  cmake make gettext emscripten
  # unpacking a source package: its tarballs and Debian's patches
  patch xz-utils
  # tools/web.sh serves the page with Python's http.server
  python3
)
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix cmake make gettext python3
  # unpacking a source package: its tarballs and Debian's patches
  patch xz-utils
  # the release's installer (tools/windows/package.py)
  nsis
  # starting it
  wine
)
RELEASE_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  "${WEB_PACKAGES[@]}"
  # the package's library dependencies (dpkg-shlibdeps), found by CPack through file(1); the
  # release's time stamp is the last commit's date
  dpkg-dev file git
)
TEST_PACKAGES=(
  "${RELEASE_PACKAGES[@]}"
  # the Windows program, cross-built and run under Wine (tools/windows.sh), and its test suites
  # from Debian's GoogleTest sources (libgtest-dev, below)
  "${WINDOWS_PACKAGES[@]}"
  # the page's tests: Chromium driven over the DevTools protocol, Firefox over WebDriver BiDi
  # through Python's WebSocket client
  chromium firefox-esr python3-websocket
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

# Fetches Debian's source package $1 and unpacks it into $2/$1, through a private deb-src list.
fetch_source() {
  local package=$1 folder apt
  mkdir -p "$2"
  folder=$(cd "$2" && pwd)
  apt=$folder/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  # The Debian archives, suites and components this machine installs from, as deb-src entries.
  apt-get indextargets --format '$(ORIGIN)|$(REPO_URI)|$(RELEASE)|$(COMPONENT)' \
    'Created-By: Packages' | sort -u | awk -F'|' '$1 == "Debian" {
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", $2, $3, $4
      printf "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n" }' \
    >"$apt/deb-src.sources"
  if ! grep -q '^Types: deb-src' "$apt/deb-src.sources"; then
    echo "deps.sh: apt knows no Debian archive here to take source packages from" >&2
    exit 1
  fi
  local options=(-o "Dir::Etc::SourceList=$apt/deb-src.sources" -o "Dir::Etc::SourceParts=$apt/none"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -q)
  # The upstream tarball and Debian's changes, each checked against the signed lists. The .dsc
  # is left out: a mirror here answered 404 for Debian 13's libjpeg-turbo .dsc while it served
  # both tarballs, and the tarballs are all that unpacking needs. A mirror in the middle of its
  # update answers with lists and files that do not match for a few minutes, so a failure other
  # than a file the mirror does not have (404) is tried again, twice, a minute apart.
  local download=$folder/download try output
  for try in 1 2 3; do
    rm -rf "$download" "${folder:?}/$package"
    mkdir -p "$download"
    if output=$(apt-get "${options[@]}" update 2>&1 &&
      cd "$download" && apt-get "${options[@]}" source --download-only --tar-only "$package" 2>&1 &&
      apt-get "${options[@]}" source --download-only --diff-only "$package" 2>&1); then
      echo "$output"
      break
    fi
    echo "$output" >&2
    if grep -q '404 *Not Found' <<<"$output" || ((try == 3)); then
      echo "deps.sh: could not fetch Debian's $package source package (above)" >&2
      exit 1
    fi
    echo "deps.sh: fetching Debian's $package source package failed (above); trying again in 60 s" >&2
    sleep 60
  done
  local upstream debian
  upstream=$(find "$download" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' | head -n 1)
  debian=$(find "$download" -maxdepth 1 -name "${package}_*.debian.tar.*" | head -n 1)
  if [[ -z $upstream || -z $debian ]]; then
    echo "deps.sh: $package is not a \"3.0 (quilt)\" source package (an upstream tarball and a" \
      "debian tarball); cannot unpack it" >&2
    exit 1
  fi
  # As dpkg-source unpacks a "3.0 (quilt)" package: the upstream tree, Debian's folder over it,
  # then Debian's patches in the order of their series.
  mkdir -p "$folder/$package"
  tar -xf "$upstream" -C "$folder/$package" --strip-components=1
  tar -xf "$debian" -C "$folder/$package"
  local series=$folder/$package/debian/patches/series patch
  if [[ -f $series ]]; then
    while read -r patch _; do
      [[ -z $patch || $patch == \#* ]] && continue
      patch -d "$folder/$package" -p1 -s --no-backup-if-mismatch <"$folder/$package/debian/patches/$patch"
    done <"$series"
  fi
  echo "Unpacked Debian's $(basename "$debian" | sed 's/\.debian\.tar\..*//') in $folder/$package"
}

# Copies a library built elsewhere from the same source; see "reuse" above.
reuse_library() {
  local package=$1 deps=$2 library=$3 from=$4 recipe=$5
  [[ -n $from && -f $from/$library/recipe && $(cat "$from/$library/recipe") == "$recipe" &&
    -d $from/source/$package && -d $deps/source/$package ]] || return 1
  diff -rq "$deps/source/$package" "$from/source/$package" >/dev/null || return 1
  rm -rf "${deps:?}/$library"
  cp -a "$from/$library" "$deps/$library"
  echo "deps.sh: $library taken from $from, built there the same way from the same source of" \
    "$package, byte for byte"
}

case "${1:-}" in
run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
release) PACKAGES=("${RELEASE_PACKAGES[@]}") ;;
web) PACKAGES=("${WEB_PACKAGES[@]}") ;;
windows) PACKAGES=("${WINDOWS_PACKAGES[@]}") ;;
test) PACKAGES=("${TEST_PACKAGES[@]}") ;;
source)
  [[ $# -eq 3 ]] || { echo "usage: tools/deps.sh source PACKAGE FOLDER" >&2; exit 2; }
  fetch_source "$2" "$3"
  exit 0
  ;;
reuse)
  [[ $# -eq 6 ]] || { echo "usage: tools/deps.sh reuse PACKAGE DEPS LIBRARY FROM RECIPE" >&2; exit 2; }
  reuse_library "${@:2}"
  exit
  ;;
*)
  echo "usage: tools/deps.sh run|release|web|windows|test [--always] | source PACKAGE FOLDER |" \
    "reuse PACKAGE DEPS LIBRARY FROM RECIPE" >&2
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
