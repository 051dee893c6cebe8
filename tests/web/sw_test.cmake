# The site's service worker as platform/web/sw.cmake writes it, on a site of
# three files and one left from an earlier build. The version is the one
# `find | sort | xargs sha256sum | sha256sum | cut -c1-16` gives for these
# files, as the site's caches were always named.
#   cmake -DSCRIPT=platform/web/sw.cmake -DWORK=DIR -P sw_test.cmake
set(site ${WORK}/site)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${site}/a.txt "one\n")
file(WRITE ${site}/lessons/b.txt "two\n")
file(WRITE ${site}/Z.js "x")
file(WRITE ${site}/old.js "left from an earlier build")
file(WRITE ${site}/sw.js "stale")
file(WRITE ${WORK}/list.txt "a.txt\nlessons/b.txt\nZ.js\n")
file(WRITE ${WORK}/template.js "const version = 'zindrako-@VERSION@';\nconst files = [@FILES@];\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DLIST=${WORK}/list.txt -DTEMPLATE=${WORK}/template.js
                        -P ${SCRIPT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sw.cmake failed: ${status}")
endif()

file(READ ${site}/sw.js got)
set(want "const version = 'zindrako-329e1e8176be0115';\nconst files = [\"./\",\"Z.js\",\"a.txt\",\"lessons/b.txt\"];\n")
if(NOT got STREQUAL want)
  message(FATAL_ERROR "sw.js is\n${got}\nnot\n${want}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE ${site} ${site}/*)
list(SORT left)
if(NOT left STREQUAL "Z.js;a.txt;lessons/b.txt;sw.js")
  message(FATAL_ERROR "the site holds ${left}")
endif()

# A listed file that is not there stops the build.
file(WRITE ${WORK}/list.txt "a.txt\ngone.txt\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DLIST=${WORK}/list.txt -DTEMPLATE=${WORK}/template.js
                        -P ${SCRIPT} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "sw.cmake wrote a service worker for a file the site does not have")
endif()
