# Copies of the score file's layout for what cannot include
# quorvel/hiscore/hsclayout.h: its lines `constexpr int32_t hsc_NAME = N;`
# as the fields NAME: N of the page's hsclayout.js and of the install
# tests' hsclayout.json, so that neither holds a number of its own. Written
# again when the header changes.
function(quorvel_hsclayout_fields var)
  set(header ${CMAKE_SOURCE_DIR}/quorvel/hiscore/hsclayout.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines REGEX "^constexpr int32_t hsc_[a-z]+ = [0-9]+;")
  if(NOT lines)
    message(FATAL_ERROR "no hsc_ values in ${header}")
  endif()
  list(TRANSFORM lines REPLACE "^constexpr int32_t hsc_([a-z]+) = ([0-9]+);.*" "\\1=\\2")
  set(${var} ${lines} PARENT_SCOPE)
endfunction()

# The page's: the fields of `hsclayout` (hsclayout.size, hsclayout.entrysize...).
function(quorvel_hsclayout_js out)
  quorvel_hsclayout_fields(fields)
  list(TRANSFORM fields REPLACE "^([a-z]+)=([0-9]+)$" "  \\1: \\2,\n")
  string(JOIN "" fields ${fields})
  file(CONFIGURE OUTPUT ${out} CONTENT
    "// Made by the build from quorvel/hiscore/hsclayout.h: the score file's layout.\n'use strict';\n\nconst hsclayout = Object.freeze({\n${fields}});\n")
endfunction()

# The install tests': one JSON object of the same fields.
function(quorvel_hsclayout_json out)
  quorvel_hsclayout_fields(fields)
  list(TRANSFORM fields REPLACE "^([a-z]+)=([0-9]+)$" "  \"\\1\": \\2")
  string(JOIN ",\n" fields ${fields})
  file(CONFIGURE OUTPUT ${out} CONTENT "{\n${fields}\n}\n")
endfunction()
