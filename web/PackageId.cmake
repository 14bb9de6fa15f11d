# Gives a data package the id newer emscripten gives it, "sha256-" and the hash of its data, in
# place of the random one Debian 12's file_packager writes: the same data then makes the same
# loader, byte for byte. The id only names the package in the browser's cache.
#   cmake -DLOADER=porumina-data.js -DDATA=porumina.data -P PackageId.cmake
file(READ "${LOADER}" loader)
file(SHA256 "${DATA}" hash)
string(REGEX REPLACE "\"package_uuid\": \"[^\"]*\"" "\"package_uuid\": \"sha256-${hash}\"" loader
       "${loader}")
file(WRITE "${LOADER}" "${loader}")
