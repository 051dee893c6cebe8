# The site (`site`, part of ALL): static files only, in QUORVEL_WEB_SITE
# (build-web/site/ of the checkout unless told). Each file is copied there
# from where it is made whenever that changes: the page (web/site/), the
# programs built here, the font pair, the layouts written from the game's
# headers, the lessons and the icons. The service worker is written last,
# from the list of those files and their contents (sw.cmake).
set(site ${QUORVEL_WEB_SITE})
set(SITE_NAMES "")
set(SITE_MADE "")

# The file FROM as NAME in the site, remade when what is named after it
# (files, or targets that make FROM) changes. A program's .wasm is named by
# its target alone: no rule names that file, which Ninja refuses in a
# dependency.
function(site_file from name)
  add_custom_command(OUTPUT ${site}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${site}/${name}
    DEPENDS ${ARGN} VERBATIM)
  list(APPEND SITE_NAMES ${name})
  list(APPEND SITE_MADE ${site}/${name})
  set(SITE_NAMES ${SITE_NAMES} PARENT_SCOPE)
  set(SITE_MADE ${SITE_MADE} PARENT_SCOPE)
endfunction()

file(GLOB SITE_PAGE LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
list(REMOVE_ITEM SITE_PAGE ${CMAKE_SOURCE_DIR}/web/site/sw.js)
foreach(f ${SITE_PAGE})
  get_filename_component(n ${f} NAME)
  site_file(${f} ${n} ${f})
endforeach()
foreach(p quorvel quorvel-stats quorvel-merge)
  site_file(${QUORVEL_BIN_DIR}/${p}.js ${p}.js ${p})
  site_file(${QUORVEL_BIN_DIR}/${p}.wasm ${p}.wasm ${p})
endforeach()
foreach(f QUORFONT.BMP QUORFONT.BMX)
  site_file(${QUORVEL_BIN_DIR}/${f} ${f} ${QUORVEL_BIN_DIR}/${f} fontpair)
endforeach()
foreach(f hsclayout.js scalings.js)
  site_file(${QUORVEL_BIN_DIR}/${f} ${f} ${QUORVEL_BIN_DIR}/${f})
endforeach()
file(GLOB SITE_LESSONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/lessons/*.txt)
foreach(f ${SITE_LESSONS})
  get_filename_component(n ${f} NAME)
  site_file(${f} lessons/${n} ${f})
endforeach()
foreach(s 64 128 256)
  set(icon ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/${s}x${s}/apps/zindrako.png)
  site_file(${icon} icon-${s}.png ${icon})
endforeach()

# The list the service worker caches, one name a line: written only when
# it changes, so that a file more or less remakes sw.js.
list(JOIN SITE_NAMES "\n" SITE_LIST)
set(SITE_LISTFILE ${CMAKE_CURRENT_BINARY_DIR}/sitefiles.txt)
file(CONFIGURE OUTPUT ${SITE_LISTFILE} CONTENT "${SITE_LIST}\n" @ONLY)
add_custom_command(OUTPUT ${site}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DLIST=${SITE_LISTFILE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/site/sw.js
          -P ${CMAKE_CURRENT_SOURCE_DIR}/sw.cmake
  DEPENDS ${SITE_MADE} ${SITE_LISTFILE} ${CMAKE_SOURCE_DIR}/web/site/sw.js ${CMAKE_CURRENT_SOURCE_DIR}/sw.cmake
  COMMENT "Writing the site's service worker"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${site}/sw.js ${SITE_MADE})
