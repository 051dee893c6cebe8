# The page's copy of the score file's layout: hsclayout.js, written from the
# lines `constexpr int32_t hsc_NAME = N;` of quorvel/hiscore/hsclayout.h as
# the fields of `hsclayout` (hsclayout.size, hsclayout.entrysize...), so
# that the page's script holds no number of its own. Written again when the
# header changes.
function(quorvel_hsclayout_js out)
  set(header ${CMAKE_SOURCE_DIR}/quorvel/hiscore/hsclayout.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines REGEX "^constexpr int32_t hsc_[a-z]+ = [0-9]+;")
  set(fields "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^constexpr int32_t hsc_([a-z]+) = ([0-9]+);.*" "  \\1: \\2,\n" field "${line}")
    string(APPEND fields "${field}")
  endforeach()
  if(fields STREQUAL "")
    message(FATAL_ERROR "no hsc_ values in ${header}")
  endif()
  file(CONFIGURE OUTPUT ${out} CONTENT
    "// Made by the build from quorvel/hiscore/hsclayout.h: the score file's layout.\n'use strict';\n\nconst hsclayout = Object.freeze({\n${fields}});\n")
endfunction()
