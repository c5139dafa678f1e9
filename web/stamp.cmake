# Writes the service worker from its template: the list of the site's files
# and a cache name made from their contents.
#   cmake -DSITE=build-web/web -DTEMPLATE=web/sw.js -P stamp.cmake
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(list "")
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes "${h}${f}")
  string(APPEND list "  \"./${f}\",\n")
endforeach()
string(SHA256 stamp "${hashes}")
string(SUBSTRING ${stamp} 0 16 stamp)
set(EQUIPOT_CACHE "equipot-${stamp}")
set(EQUIPOT_FILES "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
