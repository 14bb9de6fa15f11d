# Writes the page's service worker, FOLDER/sw.js, from its template: the cache is named by the
# release's content, the SHA-256 of every file the page loads (their names and bytes, in the
# order given), and the worker keeps those files and the folder's own address. The same files
# make the same worker, byte for byte; any other file makes another one, which replaces it.
#   cmake -DTEMPLATE=sw.js.in -DFOLDER=build-web -DFILES=index.html,page.js,... -P ServiceWorker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(content "")
set(list "\"./\"")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${FOLDER}/${name}")
    message(FATAL_ERROR "ServiceWorker.cmake: ${FOLDER}/${name} is missing")
  endif()
  file(SHA256 "${FOLDER}/${name}" hash)
  string(APPEND content "${name} ${hash}\n")
  string(APPEND list ", \"${name}\"")
endforeach()
string(SHA256 release "${content}")
string(SUBSTRING "${release}" 0 16 RELEASE)
set(FILES "${list}")
configure_file("${TEMPLATE}" "${FOLDER}/sw.js" @ONLY)
