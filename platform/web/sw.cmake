# The site's service worker, written into the site by the target `site`:
#   cmake -DSITE=DIR -DLIST=FILE -DTEMPLATE=web/site/sw.js -P sw.cmake
# LIST names the site's files, one a line. The template's @FILES@ becomes
# "./" and those names in byte order, quoted; its @VERSION@ the first 16 hex
# digits of the SHA-256 of their lines "SHA-256  NAME" (as sha256sum writes
# them), so that another list or content makes another cache. A file
# in the site that is neither listed nor sw.js is left from an earlier
# build, and is taken away.
cmake_minimum_required(VERSION 3.20)
foreach(v SITE LIST TEMPLATE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "sw.cmake: -D${v}= is needed")
  endif()
endforeach()
file(STRINGS ${LIST} names)
list(SORT names)
set(sums "")
set(quoted "\"./\"")
foreach(n IN LISTS names)
  file(SHA256 ${SITE}/${n} sum)
  string(APPEND sums "${sum}  ${n}\n")
  string(APPEND quoted ",\"${n}\"")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${quoted}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")

file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
foreach(f IN LISTS present)
  if(NOT f STREQUAL "sw.js" AND NOT f IN_LIST names)
    file(REMOVE ${SITE}/${f})
  endif()
endforeach()
