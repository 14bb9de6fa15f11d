#!/usr/bin/env bash
# Builds the release of the checked-out commit into dist/: the Debian package for the Debian
# release this machine runs, the web page as porumina-web-<version>.tar.gz, the Windows program
# as porumina-<version>-win64.zip (the portable folder) and porumina-<version>-win64-setup.exe
# (its installer), and SHA256SUMS over everything in dist/. The same commit gives the
# same bytes from any folder, under any umask, time zone or locale, on any day
# (tools/release-check.sh proves it; docs/packaging.md says how to check a release by hand).
#
#   tools/release.sh [--packing BUILD WEB_BUILD WINDOWS_BUILD DIST]
#
# The build folders, build-release/, build-release-web/ and build-release-windows/ (the Windows
# program's libraries with it), and dist/ are made anew on every run. Where tools/windows.sh
# cannot fetch a library's source package (status 3: Debian 13's gettext here), the two Windows
# files are left out, saying so.
#
# --packing: builds nothing, and packs into DIST what the three build folders hold, built as a
# release builds them (tools/test.sh builds its own that way: the release check then needs only
# one build more). WINDOWS_BUILD may be "-": the Windows program was not built, saying why.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: tools/release.sh [--packing BUILD WEB_BUILD WINDOWS_BUILD DIST]"
packing=0
if [[ ${1:-} == --packing && $# -eq 5 ]]; then
  packing=1
  build=$2 web_build=$3 windows_build=$4 dist=$5
elif [[ $# -gt 0 ]]; then
  echo "$usage" >&2
  exit 2
fi

# Debian's own package builds reset the umask to 0022 (dpkg-buildpackage --sanitize-env). CPack
# gives the .deb's own members the modes of the files it wrote, so the umask would show there.
umask 022
tools/deps.sh release
if ((!packing)); then
  build=build-release web_build=build-release-web windows_build=build-release-windows dist=dist
fi

# Every time stamp in the release is the last commit's date, as Debian's reproducible-builds
# convention has it: a build tomorrow gives the same bytes as one today.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
commit=$(git rev-parse --short HEAD)
if ! git diff --quiet HEAD --; then
  echo "release: warning: the checkout has uncommitted changes; this is not the release of" \
    "commit $commit" >&2
fi
echo "release: commit $commit, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC)"

rm -rf "$dist"
mkdir -p "$dist"

# --- The builds ---------------------------------------------------------------------------
# The package's build, and beside it the page's and then the Windows program's: one stream's
# configure steps, links and libintl's configure script run on one core, and the other's
# compiles fill the second. Where tools/windows.sh cannot fetch a library's source package
# (status 3), the Windows files are left out below.
windows_status=0
if ((!packing)); then
  rm -rf "$build" "$web_build" "$windows_build"
  others_log=$(mktemp "${TMPDIR:-/tmp}/porumina-release-others.XXXXXX")
  (
    tools/web.sh --build-only --out "$web_build" --reproducible || exit 1
    tools/windows.sh --build-only --out "$windows_build" --reproducible
  ) >"$others_log" 2>&1 &
  others_pid=$!
  # Only the toy and what the package holds: no tests, no benchmarks, no tools.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPORUMINA_TESTS=OFF -DPORUMINA_BENCH=OFF \
    -DPORUMINA_REPRODUCIBLE=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
  cmake --build "$build" -j"$(nproc)" --target porumina_package
  wait "$others_pid" || windows_status=$?
  cat "$others_log"
  rm -f "$others_log"
  if ((windows_status != 0 && windows_status != 3)); then
    echo "release: building the page or the Windows program failed (above)" >&2
    exit "$windows_status"
  fi
elif [[ $windows_build == - ]]; then
  windows_status=3
fi

# --- The Debian package ---------------------------------------------------------------------
# cpack would build everything first unless told not to. A folder built for the tests holds
# those as well, built with the same options: the package is the same.
grep -qx 'PORUMINA_REPRODUCIBLE:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "release: $build is not built as a release (PORUMINA_REPRODUCIBLE=ON)" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" --target porumina_package
rm -f "$build"/porumina_*.deb
(cd "$build" && cpack -G DEB)
cp "$build"/porumina_*.deb "$dist"/

# --- The web bundle -------------------------------------------------------------------------
# The page as a web server serves it (tools/web.sh; the files are web/CMakeLists.txt's install
# rule), under one folder named for the release. Its version is the package's: the page built on
# another Debian release is built by another emscripten, and so is another file.
version=$(dpkg-deb -f "$dist"/porumina_*.deb Version)
bundle=porumina-web-$version
rm -rf "$web_build/bundle"
cmake --install "$web_build" --prefix "$web_build/bundle/$bundle"
# Members sorted by name, owned by 0:0, folders 0755 and files 0644, every time the last commit's,
# and gzip without a name or time: the archive holds nothing of the machine or the moment.
tar -C "$web_build/bundle" --sort=name --owner=0 --group=0 --numeric-owner \
  --mode=u=rwX,go=rX --mtime="@$SOURCE_DATE_EPOCH" -cf - "$bundle" | gzip -9n >"$dist/$bundle.tar.gz"

# --- The Windows program -------------------------------------------------------------------
# Cross-built from nothing, its libraries from Debian's source packages included, then packed by
# tools/windows/package.py: the zip and the NSIS installer, with the package's version, as the page.
if ((windows_status == 3)); then
  echo "release: leaving out porumina-$version-win64.zip and its installer: the Windows program" \
    "could not be built here, as a source package could not be fetched (above)" >&2
else
  tools/windows/package.py "$windows_build" "$version" "$dist"
fi

# --- Checksums over everything in dist/ -----------------------------------------------------
# Names in byte order whatever the locale, so the file itself is the same everywhere.
(
  cd "$dist"
  mapfile -d '' files < <(find . -type f -printf '%P\0' | LC_ALL=C sort -z)
  sha256sum -- "${files[@]}" >SHA256SUMS
)
echo "release: $dist/SHA256SUMS"
cat "$dist/SHA256SUMS"
