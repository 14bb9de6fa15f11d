#!/usr/bin/env bash
# Builds the toy for 64-bit Windows with Debian's MinGW-w64 into build-windows/, leaving the
# portable folder build-windows/porumina/ (porumina.exe beside dat\ and the catalogues), then
# starts it under Wine.
#
#   tools/windows.sh [--build-only] [--out DIR] [--reproducible] [--tests]
#
# --build-only: build, do not start.   --out DIR: build into DIR instead of build-windows/.
# --reproducible: keep the checkout's folder out of what is built, as tools/release.sh needs.
# --tests: build the window-free test suites too (tools/test.sh runs them under Wine).
# libjpeg-turbo and gettext's libintl are cross-built from Debian's own source packages
# (tools/deps.sh source) into DIR/deps/, once; nothing else is downloaded. Exit status 3: on a
# release other than Debian 12, the mirror answers "404 Not Found" for a file of one of those
# source packages (Debian 13's gettext_0.23.1-2.debian.tar.xz here), so the program cannot be
# built there; any other failure, and any on Debian 12, where the Windows program is built and
# tested, is status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
start=1
out=build-windows
reproducible=OFF
tests=OFF
while [[ $# -gt 0 ]]; do
  case $1 in
  --build-only) start=0 ;;
  --reproducible) reproducible=ON ;;
  --tests) tests=ON ;;
  --out)
    [[ -n ${2:-} ]] || { echo "windows.sh: --out needs a folder" >&2; exit 2; }
    out=$2
    shift
    ;;
  *)
    echo "usage: tools/windows.sh [--build-only] [--out DIR] [--reproducible] [--tests]" >&2
    exit 2
    ;;
  esac
  shift
done

tools/deps.sh windows
jobs=$(nproc)
host=x86_64-w64-mingw32
toolchain=$PWD/tools/windows/toolchain.cmake

out=$(realpath -m "$out")
deps=$out/deps
# Debian's tarballs unpack into a folder that names nothing of the checkout, but the build's
# paths would reach the objects; a release keeps them out.
prefix_map() { [[ $reproducible == ON ]] && echo "-ffile-prefix-map=$1=$2"; true; }

# Fetches Debian's source package $1 into $deps/source/$1; see the exit statuses above.
fetch_source() {
  local log=$deps/fetch-$1.log status=0 missing release codename
  mkdir -p "$deps"
  # apt's messages are read below, so they stay in English whatever the caller's language.
  LC_ALL=C.UTF-8 LANGUAGE= tools/deps.sh source "$1" "$deps/source" 2>&1 | tee "$log" || status=$?
  ((status == 0)) && return
  missing=$(grep -oE 'Failed to fetch [^ ]+ +404 +Not Found' "$log" | awk '{ print $4 }' | head -n 1)
  release=$(. /etc/os-release && echo "${PRETTY_NAME:-an unknown system}")
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [[ -n $missing && $codename != bookworm ]]; then
    echo "windows.sh: the Windows program cannot be built on $release: the mirror answers" \
      "\"404 Not Found\" for ${missing##*/} ($missing), a file of Debian's $1 source package," \
      "from which it is cross-built (exit status 3)" >&2
    exit 3
  fi
  echo "windows.sh: cannot fetch Debian's $1 source package (above)" >&2
  exit 1
}

jpeg=$deps/jpeg
intl=$deps/intl
# Each library is built once per folder, and again whenever it was built another way.
recipe="reproducible=$reproducible"
for lib in "$jpeg" "$intl"; do
  [[ $(cat "$lib/recipe" 2>/dev/null) == "$recipe" ]] || rm -rf "$lib"
done
# Both sources first, so that a release whose mirror refuses one stops before building anything.
[[ -f $jpeg/lib/libjpeg.a ]] || fetch_source libjpeg-turbo
[[ -f $intl/lib/libintl.a ]] || fetch_source gettext
# PORUMINA_WINDOWS_LIBRARIES_FROM: another Windows build's deps/, whose libraries are taken when
# they were built the same way from the same sources (tools/release-check.sh).
from=${PORUMINA_WINDOWS_LIBRARIES_FROM:-}
if [[ ! -f $jpeg/lib/libjpeg.a ]] && ! tools/deps.sh reuse libjpeg-turbo "$deps" jpeg "$from" "$recipe"; then
  src=$deps/source/libjpeg-turbo
  # No SIMD: its x86 code needs nasm, and the sprite is decoded once. Only the static library.
  # Its version text names the Debian version it was built from, not the day it was built.
  rm -rf "$deps/jpeg-build"
  cmake -S "$src" -B "$deps/jpeg-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$(prefix_map "$src" libjpeg-turbo)" \
    -DBUILD="debian-$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$src/debian/changelog")" \
    -DCMAKE_INSTALL_PREFIX="$jpeg" \
    -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  cmake --build "$deps/jpeg-build" -j"$jobs" --target jpeg-static
  # The library and its public headers, where an installation would put them.
  mkdir -p "$jpeg/lib" "$jpeg/include"
  cp "$src"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/jpeg-build/jconfig.h" "$jpeg/include/"
  cp "$deps/jpeg-build/libjpeg.a" "$jpeg/lib/"
  echo "$recipe" >"$jpeg/recipe"
fi

if [[ ! -f $intl/lib/libintl.a ]] && ! tools/deps.sh reuse gettext "$deps" intl "$from" "$recipe"; then
  src=$deps/source/gettext
  rm -rf "$deps/intl-build"
  mkdir -p "$deps/intl-build"
  # Only libintl, static, without iconv: the catalogues are UTF-8 and the program asks for UTF-8.
  # Debian's patches touch gettext-runtime's intl/Makefile.am (shared libraries' dependencies)
  # and configure.ac (Java), none of which a static libintl uses, so the generated files
  # are not made again (that would need autotools); the patched sources' newer times would ask
  # for it.
  # The prefix is compiled in as libintl's default catalogue folder, which the program never
  # uses (it binds its own, beside it); a fixed one keeps the build's folder out of the program.
  # The library is installed through a staging folder into $intl.
  no_autotools=(ACLOCAL=true AUTOCONF=true AUTOMAKE=true AUTOHEADER=true)
  (cd "$deps/intl-build" &&
    "$src/gettext-runtime/configure" --host=$host --prefix=/usr/local --disable-shared \
      --enable-static --disable-threads --disable-java --disable-csharp --disable-libasprintf \
      --disable-openmp --disable-curses --without-libiconv-prefix --without-libintl-prefix \
      CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS="-O2 $(prefix_map "$src" gettext)" >configure.log &&
    make "${no_autotools[@]}" -C intl -j"$jobs" >make.log &&
    make "${no_autotools[@]}" -C intl install DESTDIR="$deps/intl-build/staging" >install.log &&
    rm -rf "$intl" && mkdir -p "$intl" &&
    cp -r "$deps/intl-build/staging/usr/local/lib" "$deps/intl-build/staging/usr/local/include" "$intl/" &&
    echo "$recipe" >"$intl/recipe") ||
    { echo "windows.sh: building libintl failed; see $deps/intl-build/*.log" >&2; exit 1; }
fi

cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DPORUMINA_WINDOWS_DEPS="$deps" -DPORUMINA_REPRODUCIBLE="$reproducible" -DPORUMINA_TESTS="$tests"
cmake --build "$out" -j"$jobs"

if [[ $start -eq 0 ]]; then
  echo "Built the Windows program in $out/porumina/"
  exit 0
fi
# Wine asks for neither Mono nor Gecko; the toy needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
echo "Starting $out/porumina/porumina.exe under Wine (the first start makes Wine's prefix: ~20 s)"
cd "$out/porumina"
exec wine porumina.exe
