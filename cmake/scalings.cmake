# The page's copy of the scalings' names: scalings.js, written from the line
# `inline constexpr const char* scale_names[3] = {...};` of
# platform/common/scale.h as `scalings` (scalings.smooth is 0...), so that
# the page's script holds no name of its own. Written again when the header
# changes.
function(quorvel_scalings_js out)
  set(header ${CMAKE_SOURCE_DIR}/platform/common/scale.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} line REGEX "^inline constexpr const char\\* scale_names\\[[0-9]+\\] = {")
  string(REGEX MATCHALL "\"[a-z]+\"" names "${line}")
  if(names STREQUAL "")
    message(FATAL_ERROR "no scale_names in ${header}")
  endif()
  set(fields "")
  set(k 0)
  foreach(name IN LISTS names)
    string(REPLACE "\"" "" name "${name}")
    string(APPEND fields "  ${name}: ${k},\n")
    math(EXPR k "${k} + 1")
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT
    "// Made by the build from platform/common/scale.h: the scalings by name.\n'use strict';\n\nconst scalings = Object.freeze({\n${fields}});\n")
endfunction()
