#!/usr/bin/env bash
# Builds the toy as a web page into build-web/ (index.html and everything it loads) with Debian's
# emscripten, then serves that folder on 127.0.0.1 and prints the address to open.
#
#   tools/web.sh [--build-only] [--port N] [--out DIR] [--reproducible]
#
# --build-only: build, do not serve.   --port N: serve on port N (default 8000).
# --out DIR: build into DIR instead of build-web/.
# --reproducible: keep the checkout's folder out of what is built, as tools/release.sh needs.
# libjpeg-turbo is built for the web from Debian's own source package (tools/deps.sh source) into
# build-web/deps/, once; nothing else is downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8000
out=build-web
reproducible=OFF
while [[ $# -gt 0 ]]; do
  case $1 in
  --build-only) serve=0 ;;
  --reproducible) reproducible=ON ;;
  --out)
    [[ -n ${2:-} ]] || { echo "web.sh: --out needs a folder" >&2; exit 2; }
    out=$2
    shift
    ;;
  --port)
    [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a number" >&2; exit 2; }
    port=$2
    shift
    ;;
  *)
    echo "usage: tools/web.sh [--build-only] [--port N] [--out DIR] [--reproducible]" >&2
    exit 2
    ;;
  esac
  shift
done

tools/deps.sh web
jobs=$(nproc)
# emscripten runs its JavaScript tools with node; Debian keeps their modules (acorn) in
# /usr/share/nodejs, which a node from elsewhere does not search by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

out=$(realpath -m "$out")
deps=$out/deps
jpeg=$deps/jpeg
# The library is built once per folder, and again whenever it was built another way.
jpeg_recipe="reproducible=$reproducible"
if [[ ! -f $jpeg/lib/libjpeg.a || $(cat "$jpeg/recipe" 2>/dev/null) != "$jpeg_recipe" ]]; then
  rm -rf "$jpeg"
  tools/deps.sh source libjpeg-turbo "$deps/source"
fi
# PORUMINA_WEB_LIBRARIES_FROM: another web build's deps/, whose library is taken when it was built
# the same way from the same source (tools/release-check.sh).
if [[ ! -f $jpeg/lib/libjpeg.a ]] && ! tools/deps.sh reuse libjpeg-turbo "$deps" jpeg \
  "${PORUMINA_WEB_LIBRARIES_FROM:-}" "$jpeg_recipe"; then
  src=$deps/source/libjpeg-turbo
  # No SIMD: WebAssembly has none of the instruction sets its SIMD code is written for. The
  # sizes of size_t and unsigned long are given, as CMake's check reads them wrong under Debian
  # 12's emscripten (9 bytes). Only the static library is built.
  jpeg_flags=()
  [[ $reproducible == ON ]] && jpeg_flags=(-DCMAKE_C_FLAGS="-ffile-prefix-map=$src=libjpeg-turbo")
  # Its version text names the Debian version it was built from, not the day it was built
  # (CMake's default), so a build tomorrow is the same as one today.
  emcmake cmake -S "$src" -B "$deps/jpeg-build" -DCMAKE_BUILD_TYPE=Release "${jpeg_flags[@]}" \
    -DBUILD="debian-$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$src/debian/changelog")" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  cmake --build "$deps/jpeg-build" -j"$jobs" --target jpeg-static
  # The library and its public headers, where an installation would put them.
  mkdir -p "$jpeg/lib" "$jpeg/include"
  cp "$src"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/jpeg-build/jconfig.h" "$jpeg/include/"
  cp "$deps/jpeg-build/libjpeg.a" "$jpeg/lib/"
  echo "$jpeg_recipe" >"$jpeg/recipe"
fi

# The compile database is for clang-tidy, which lints the page's own sources (tools/test.sh).
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DPORUMINA_WEB_JPEG="$jpeg" \
  -DPORUMINA_REPRODUCIBLE="$reproducible" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$out" -j"$jobs"

if [[ $serve -eq 0 ]]; then
  echo "Built the page in $out/"
  exit 0
fi
echo "Serving the page: open http://127.0.0.1:$port/ (Ctrl+C stops)"
# The page's policy goes with every file as a header too, which alone reaches the service worker.
exec /usr/bin/python3 tools/browsers/pages.py "$out" "$port"
